// The headless message box: standard error.
#include "runtime/host/headless/HeadlessMessageBox.h"

namespace varno {

void THeadlessMessageBox::show(std::string_view text) {
    ++m_shown;
    PrintMessageToStderr(text);
}

}  // namespace varno
