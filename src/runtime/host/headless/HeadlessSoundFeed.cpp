// The headless sound feed's counters.
#include "runtime/host/headless/HeadlessSoundFeed.h"

namespace varno {

void THeadlessSoundFeed::feed() { ++m_feeds; }

void THeadlessSoundFeed::stop() { ++m_stops; }

}  // namespace varno
