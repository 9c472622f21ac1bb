// What a windowed run records between two passes: every button a script can read comes back
// in a replay through the headless input.
#include <gtest/gtest.h>

#include "runtime/host/headless/HeadlessInput.h"
#include "services/input/InputScript.h"
#include "services/replay/LiveCapture.h"

namespace varno {
namespace {

// Each mouse button pressed in the window between two passes is recorded, and playing the
// recorded events into a fresh headless input gives the scripts the same key states.
TEST(LiveCapture, EveryMouseButtonReplaysAsTheScriptsReadIt) {
    struct TCase {
        const char* name;
        TMouseState mouse;
        std::int32_t key;
    };
    const TCase cases[] = {
        {"left", {10, 20, true, false, false}, 1},
        {"right", {10, 20, false, true, false}, 2},
        {"middle", {10, 20, false, false, true}, 4},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        THeadlessInput live;
        TLiveCapture capture(live);
        capture.settle();
        live.setMouse(c.mouse);
        const std::vector<TInputEvent> events = capture.changes(7);

        THeadlessInput replayed;
        TInputPlayer player(TInputScript::FromEvents(events), replayed, {});
        player.playFrame(7);
        for (const std::int32_t key : {1, 2, 4}) {
            EXPECT_EQ(replayed.keys().isDown(key), live.keys().isDown(key)) << "key " << key;
        }
        EXPECT_TRUE(replayed.keys().isDown(c.key));
    }
}

}  // namespace
}  // namespace varno
