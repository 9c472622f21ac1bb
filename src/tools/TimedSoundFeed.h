// TTimedSoundFeed: the frame loop's sound feed, timed as the profiler's sound-fill section.
#pragma once

#include "runtime/host/Profiler.h"
#include "runtime/host/SoundFeed.h"

namespace varno {

// Passes every call on to the real feed; feed is bracketed by the sound-fill section so
// that the profiler's frame history can show the fill beside scripts and drawing. Neither
// the feed nor the profiler is owned.
class TTimedSoundFeed final : public ISoundFeed {
public:
    TTimedSoundFeed(ISoundFeed& feed, IProfiler& profiler, TProfileSection section)
        : m_feed(feed), m_profiler(profiler), m_section(section) {}

    void feed() override {
        m_profiler.begin(m_section);
        m_feed.feed();
        m_profiler.end(m_section);
    }
    void stop() override { m_feed.stop(); }

private:
    ISoundFeed& m_feed;
    IProfiler& m_profiler;
    TProfileSection m_section;
};

}  // namespace varno
