// The headless page switch's queue of requests.
#include "runtime/host/headless/HeadlessPageSwitch.h"

namespace varno {

void THeadlessPageSwitch::carryOutPendingChange() {
    if (m_requests.empty()) return;
    m_carriedOut.push_back(std::move(m_requests.front()));
    m_requests.pop_front();
}

void THeadlessPageSwitch::request(std::string page) { m_requests.push_back(std::move(page)); }

}  // namespace varno
