// TFileOpener: the loader window's OpenFile and NewFile: choose a page file, create it when missing, load it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace varno {

class IWindowChrome;

// What OpenFile did.
enum class TOpenResult {
    Opened,        // the page was loaded (and its file created first when it was missing)
    Refused,       // the debugger pause is active: the user was told to stop it first
    AskingName,    // no name was handed over: the file dialog is open, it hands one back
    NoName,        // no name and no dialog to ask with
    Failed,        // the file could not be created, or loading it failed (the user was told)
};

// The file dialog a window layer shows on request: its title and filter (Shift-JIS).
struct TFileDialogRequest {
    std::string title;
    std::string filter;
};

class TFileOpener {
public:
    // openPage loads the file at path as the current page and starts its resources; it
    // throws EVarno (or another exception) with the text to show when that fails. The app
    // connects it to the page loader. chrome receives the loader window's caption (the
    // current file); it may be null.
    TFileOpener(std::function<void(const std::string& path)> openPage, IWindowChrome* chrome);

    // The name the next OpenFile takes instead of asking (start-up's page, a menu's file).
    void handOver(std::string path) { m_pending = std::move(path); }

    // OpenFile: refused during the debugger pause (a message box says so); otherwise takes
    // the handed-over name, or asks for one with the open dialog (the dialog's answer comes
    // back through handOver and another OpenFile). A missing file is first created as an
    // empty page; then the page is loaded and becomes the current file.
    TOpenResult openFile();
    // NewFile: the same, but the dialog asks for a new file's name.
    TOpenResult newFile();

    // The dialog the window layer should show, when OpenFile asked for one; taking it
    // clears the request. Headless nothing takes it and OpenFile answers NoName instead.
    std::optional<TFileDialogRequest> takeDialogRequest();
    // Whether a window layer shows the dialog (set by the tools' window layer).
    void setDialogAvailable(bool available) { m_dialogAvailable = available; }

    const std::string& currentFile() const { return m_currentFile; }
    // Makes path the current file and the loader window's caption (the debugger's file list does this too).
    void setCurrentFile(std::string path);

private:
    TOpenResult open(std::string_view dialogTitle);

    std::function<void(const std::string&)> m_openPage;
    IWindowChrome* m_chrome;
    std::optional<std::string> m_pending;
    std::optional<TFileDialogRequest> m_dialog;
    std::string m_currentFile;
    bool m_dialogAvailable = false;
};

// The eight lines of an empty page: the usr folder with its patterns, classes and gen
// folders, each line ended by CR LF.
std::string EmptyPageSkeleton();

}  // namespace varno
