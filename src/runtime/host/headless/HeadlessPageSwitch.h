// THeadlessPageSwitch: page changes without a project manager: requests queue and are recorded when carried out.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "runtime/host/PageSwitch.h"

namespace varno {

// Nothing is pending until someone requests a change; carrying out the pending change
// takes the oldest request and records it, in order, in carriedOut().
class THeadlessPageSwitch final : public IPageSwitch {
public:
    bool changePending() override { return !m_requests.empty(); }
    void carryOutPendingChange() override;
    bool deactivationPause() override { return m_deactivationPause; }

    // Queues a change to page (a page or project file).
    void request(std::string page);
    void setDeactivationPause(bool on) { m_deactivationPause = on; }
    const std::vector<std::string>& carriedOut() const { return m_carriedOut; }

private:
    std::deque<std::string> m_requests;
    std::vector<std::string> m_carriedOut;
    bool m_deactivationPause = false;
};

}  // namespace varno
