// THeadlessWindowChrome: captions, labels and the loader window kept in memory; nothing is printed.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "runtime/host/WindowChrome.h"

namespace varno {

class THeadlessWindowChrome final : public IWindowChrome {
public:
    void setCaption(TWindowKind window, std::string_view text) override;
    void setPreemptionLabel(std::string_view text) override;
    void setStatusText(std::string_view text) override;
    void showLoaderWindow() override;

    // The last text each received (empty: none yet).
    const std::string& caption(TWindowKind window) const { return m_captions[static_cast<std::size_t>(window)]; }
    const std::string& preemptionLabel() const { return m_preemptionLabel; }
    const std::string& statusText() const { return m_statusText; }
    int loaderWindowShown() const { return m_loaderShown; }  // times it was shown

private:
    std::array<std::string, 3> m_captions;
    std::string m_preemptionLabel;
    std::string m_statusText;
    int m_loaderShown = 0;
};

}  // namespace varno
