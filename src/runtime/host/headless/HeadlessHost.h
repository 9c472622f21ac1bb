// THeadlessHost: one headless backend of each host interface, composed into a THost.
#pragma once

#include "runtime/Clock.h"
#include "runtime/host/Host.h"
#include "runtime/host/headless/HeadlessDebugControl.h"
#include "runtime/host/headless/HeadlessInput.h"
#include "runtime/host/headless/HeadlessMessageBox.h"
#include "runtime/host/headless/HeadlessPageSwitch.h"
#include "runtime/host/headless/HeadlessProfiler.h"
#include "runtime/host/headless/HeadlessScreen.h"
#include "runtime/host/headless/HeadlessSoundFeed.h"
#include "runtime/host/headless/HeadlessWindowChrome.h"

namespace varno {

// Which clock a headless host runs on: a fake one that moves only when told to (tests,
// runs of a fixed number of frames, so that they are repeatable), or the steady clock.
enum class TClockKind { Fake, Steady };

// Owns its backends; the host it hands out points at them, so it must outlive that host.
// Tests reach the concrete backends to set input and read what was done.
class THeadlessHost {
public:
    explicit THeadlessHost(TClockKind clock = TClockKind::Fake);
    THeadlessHost(const THeadlessHost&) = delete;
    THeadlessHost& operator=(const THeadlessHost&) = delete;

    THost host();

    THeadlessScreen& screen() { return m_screen; }
    THeadlessSoundFeed& sound() { return m_sound; }
    THeadlessPageSwitch& pages() { return m_pages; }
    THeadlessProfiler& profiler() { return m_profiler; }
    THeadlessWindowChrome& chrome() { return m_chrome; }
    THeadlessMessageBox& messageBox() { return m_messageBox; }
    THeadlessInput& input() { return m_input; }
    THeadlessDebugControl& debug() { return m_debug; }
    IClock& clock() { return *m_clock; }
    // The fake clock; the host's clock only with TClockKind::Fake.
    TFakeClock& fakeClock() { return m_fakeClock; }

private:
    TFakeClock m_fakeClock;
    TSteadyClock m_steadyClock;
    IClock* m_clock;
    THeadlessScreen m_screen;
    THeadlessSoundFeed m_sound;
    THeadlessPageSwitch m_pages;
    THeadlessProfiler m_profiler;
    THeadlessWindowChrome m_chrome;
    THeadlessMessageBox m_messageBox;
    THeadlessInput m_input;
    THeadlessDebugControl m_debug;
};

}  // namespace varno
