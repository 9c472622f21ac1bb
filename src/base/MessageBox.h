// The message box: the one interface through which every message box of the system is shown.
#pragma once

#include <string>
#include <string_view>

namespace varno {

// Shows a text to the user and returns when the box is dismissed. Every box of the system
// has a single button, so the only answer is the default one. The window layer's box
// keeps handling window events while it is open; the headless one writes the text to
// standard error and returns at once.
class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    // text is Shift-JIS bytes.
    virtual void show(std::string_view text) = 0;
};

// Shows text (Shift-JIS bytes) in the installed message box. With none installed, the
// text goes to standard error as UTF-8, one line per message.
void ShowMessage(std::string_view text);

// Writes text to standard error as UTF-8 followed by a line break, and flushes: what a
// message box without a window does.
void PrintMessageToStderr(std::string_view text);

// Makes box the one ShowMessage uses (null: standard error again) and returns the box
// installed before, so that the caller can put it back. The box is not owned.
IMessageBox* InstallMessageBox(IMessageBox* box);

// Installs a box for the lifetime of the scope and puts the previous one back after.
class TMessageBoxScope {
public:
    explicit TMessageBoxScope(IMessageBox& box) : m_previous(InstallMessageBox(&box)) {}
    ~TMessageBoxScope() { InstallMessageBox(m_previous); }
    TMessageBoxScope(const TMessageBoxScope&) = delete;
    TMessageBoxScope& operator=(const TMessageBoxScope&) = delete;

private:
    IMessageBox* m_previous;
};

// A box that shows nothing: for runs where nobody reads the messages (fuzzing).
class TSilentMessageBox final : public IMessageBox {
public:
    void show(std::string_view) override {}
};

// Captures every message shown while it lives; tests use it to see what the user would see.
class TMessageCapture final : public IMessageBox {
public:
    TMessageCapture();
    ~TMessageCapture() override;
    TMessageCapture(const TMessageCapture&) = delete;
    TMessageCapture& operator=(const TMessageCapture&) = delete;

    void show(std::string_view text) override;

    const std::string& text() const { return m_text; }  // every message, each followed by '\n'
    int count() const { return m_count; }

private:
    IMessageBox* m_previous;
    std::string m_text;
    int m_count = 0;
};

}  // namespace varno
