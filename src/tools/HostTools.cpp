// The tools of a run put together and connected to the host.
#include "tools/HostTools.h"

#include <utility>

#include "base/Error.h"
#include "runtime/host/Host.h"

namespace varno {
namespace {

// Throws EVarno when the clock is missing, so THostTools cannot be constructed without it.
IClock& RequireClock(const TToolsSetup& setup) {
    if (setup.clock == nullptr) throw EVarno("The tools need the host's clock");
    return *setup.clock;
}

IDebugControl& RequireDebug(const TToolsSetup& setup) {
    if (setup.debug == nullptr) throw EVarno("The tools need the automatic-run switch");
    return *setup.debug;
}

}  // namespace

// Members are built in declaration order. m_setup is moved in first, so the Require checks read
// the stored setup. m_loader exists before m_chrome takes it, and m_chrome exists before m_files
// takes its address.
THostTools::THostTools(TToolsSetup setup)
    : m_setup(std::move(setup)),
      m_profiler(RequireClock(m_setup)),
      m_loader(RequireClock(m_setup), RequireDebug(m_setup), m_setup.startupFinished),
      m_chrome(m_setup.chrome, m_loader),
      m_files(m_setup.openPage, &m_chrome) {}

void THostTools::install(THost& host) {
    host.profiler = &m_profiler;
    host.chrome = &m_chrome;
}

// Does nothing when there is no sound, or when the host's sound is already the timed wrapper, so a
// repeated call does not wrap the wrapper.
void THostTools::timeSound(THost& host) {
    if (host.sound == nullptr || host.sound == m_timedSound.get()) return;
    m_timedSound = std::make_unique<TTimedSoundFeed>(*host.sound, m_profiler, kSoundFillSection);
    host.sound = m_timedSound.get();
}

// Collects the About data again on every call, replacing whatever was shown before.
void THostTools::openAbout() { m_about = CollectAboutInfo(m_setup.about); }

}  // namespace varno
