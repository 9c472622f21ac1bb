// Message boxes: the installed box, and standard error when there is none.
#include "base/MessageBox.h"

#include <cstdio>

#include "base/Text.h"

namespace varno {
namespace {

// The box ShowMessage uses; null: standard error. Below the kernel context (every layer
// shows messages), so it is the one process-wide pointer of this layer.
IMessageBox* s_installed = nullptr;

// Boxes open at once. A box that keeps handling window events can be asked for another
// box from inside; beyond a few levels the text goes to standard error, so that boxes
// opening boxes never exhaust the host's stack.
constexpr int kMaxOpenBoxes = 8;
int s_openBoxes = 0;

}  // namespace

void PrintMessageToStderr(std::string_view text) {
    const std::string utf8 = SjisToUtf8(text);
    std::fprintf(stderr, "%s\n", utf8.c_str());
    std::fflush(stderr);
}

void ShowMessage(std::string_view text) {
    IMessageBox* box = s_installed;
    if (box == nullptr || s_openBoxes >= kMaxOpenBoxes) {
        PrintMessageToStderr(text);
        return;
    }
    struct TOpenBox {
        TOpenBox() { ++s_openBoxes; }
        ~TOpenBox() { --s_openBoxes; }
    } open;
    box->show(text);
}

IMessageBox* InstallMessageBox(IMessageBox* box) {
    IMessageBox* previous = s_installed;
    s_installed = box;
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
