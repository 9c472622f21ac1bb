// THeadlessSoundFeed: the sound feed without a device: it counts feeds and stops.
#pragma once

#include "runtime/host/SoundFeed.h"

namespace varno {

class THeadlessSoundFeed final : public ISoundFeed {
public:
    void feed() override;
    void stop() override;

    int feeds() const { return m_feeds; }
    int stops() const { return m_stops; }

private:
    int m_feeds = 0;
    int m_stops = 0;
};

}  // namespace varno
