// The headless host: its backends and the THost that points at them.
#include "runtime/host/headless/HeadlessHost.h"

namespace varno {

THeadlessHost::THeadlessHost(TClockKind clock)
    : m_clock(clock == TClockKind::Fake ? static_cast<IClock*>(&m_fakeClock) : &m_steadyClock),
      m_profiler(*m_clock) {}

THost THeadlessHost::host() {
    THost host;
    host.screen = &m_screen;
    host.sound = &m_sound;
    host.pages = &m_pages;
    host.profiler = &m_profiler;
    host.chrome = &m_chrome;
    host.messageBox = &m_messageBox;
    host.input = &m_input;
    host.clock = m_clock;
    host.debug = &m_debug;
    return host;
}

}  // namespace varno
