// The run's window texts: the loader window's part kept here, the rest passed on.
#include "tools/ToolsChrome.h"

#include "runtime/Log.h"
#include "tools/LoaderWindow.h"

namespace varno {

void TToolsChrome::setCaption(TWindowKind window, std::string_view text) {
    if (window == TWindowKind::Loader) {
        m_loaderCaption = text;
        Log("Loader window: " + m_loaderCaption);
    }
    if (m_inner != nullptr) m_inner->setCaption(window, text);
}

void TToolsChrome::setPreemptionLabel(std::string_view text) {
    if (m_inner != nullptr) m_inner->setPreemptionLabel(text);
}

void TToolsChrome::setStatusText(std::string_view text) {
    if (m_inner != nullptr) m_inner->setStatusText(text);
}

void TToolsChrome::showLoaderWindow() {
    m_loader.show();
    if (m_inner != nullptr) m_inner->showLoaderWindow();
}

}  // namespace varno
