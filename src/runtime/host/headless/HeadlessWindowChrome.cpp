// The headless window chrome: the last texts, in memory.
#include "runtime/host/headless/HeadlessWindowChrome.h"

namespace varno {

void THeadlessWindowChrome::setCaption(TWindowKind window, std::string_view text) {
    m_captions[static_cast<std::size_t>(window)].assign(text);
}

void THeadlessWindowChrome::setPreemptionLabel(std::string_view text) { m_preemptionLabel.assign(text); }

void THeadlessWindowChrome::setStatusText(std::string_view text) { m_statusText.assign(text); }

void THeadlessWindowChrome::showLoaderWindow() { ++m_loaderShown; }

}  // namespace varno
