// Message boxes: the installed box, standard error when there is none, and function boxes.
#include "base/MessageBox.h"

#include <cstdio>
#include <list>

#include "base/Text.h"

namespace varno {
namespace {

// A box that calls a function: what SetMessageHandler installs.
class TFunctionBox final : public IMessageBox {
public:
    explicit TFunctionBox(MessageHandler handler) : m_handler(std::move(handler)) {}
    void show(std::string_view text) override { m_handler(text); }

private:
    MessageHandler m_handler;
};

// The handler SetMessageHandler hands back: it shows through a box, and handing it back
// to SetMessageHandler installs that very box again instead of wrapping it once more.
struct TBoxCaller {
    IMessageBox* box;
    void operator()(std::string_view text) const {
        if (box != nullptr) box->show(text);
        else PrintMessageToStderr(text);
    }
};

struct TMessageBoxState {
    IMessageBox* installed = nullptr;
    // Every function box made so far. A restore function handed out earlier may still
    // name one, so they live as long as the program; handlers are installed rarely.
    std::list<TFunctionBox> functionBoxes;
};

TMessageBoxState& state() {
    static TMessageBoxState current;
    return current;
}

}  // namespace

void PrintMessageToStderr(std::string_view text) {
    const std::string utf8 = SjisToUtf8(text);
    std::fprintf(stderr, "%s\n", utf8.c_str());
    std::fflush(stderr);
}

void ShowMessage(std::string_view text) {
    if (IMessageBox* box = state().installed) box->show(text);
    else PrintMessageToStderr(text);
}

IMessageBox* InstallMessageBox(IMessageBox* box) {
    IMessageBox* previous = state().installed;
    state().installed = box;
    return previous;
}

MessageHandler SetMessageHandler(MessageHandler handler) {
    TMessageBoxState& s = state();
    MessageHandler previous = TBoxCaller{s.installed};
    if (!handler) {
        s.installed = nullptr;
    } else if (const TBoxCaller* caller = handler.target<TBoxCaller>()) {
        s.installed = caller->box;
    } else {
        s.installed = &s.functionBoxes.emplace_back(std::move(handler));
    }
    return previous;
}

TMessageCapture::TMessageCapture() : m_previous(InstallMessageBox(this)) {}

TMessageCapture::~TMessageCapture() { InstallMessageBox(m_previous); }

void TMessageCapture::show(std::string_view text) {
    m_text.append(text);
    m_text.push_back('\n');
    ++m_count;
}

}  // namespace varno
