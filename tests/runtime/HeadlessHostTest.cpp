// The headless host backends: what each keeps, and the host they compose.
#include <gtest/gtest.h>

#include <vector>

#include "base/Error.h"
#include "runtime/host/headless/HeadlessHost.h"

namespace varno {
namespace {

// Nested begins of one section make one pass, timed from the outer begin at 100 to the outer end
// at 112: 5 + 5 + 2 = 12 ms.
TEST(HeadlessProfiler, CountsOutermostPairsAndTheirTime) {
    TFakeClock clock;
    THeadlessProfiler profiler(clock);
    const TProfileSection run = TProfileSection::RootRun;

    // A nested pair of one section counts once, from the outer begin to the outer end.
    clock.set(100);
    profiler.begin(run);
    clock.advance(5);
    profiler.begin(run);
    clock.advance(5);
    profiler.end(run);
    // The inner end only lowers the depth to 1; no pass is counted yet.
    EXPECT_EQ(profiler.passes(run), 0);
    EXPECT_EQ(profiler.depth(run), 1);
    clock.advance(2);
    profiler.end(run);
    EXPECT_EQ(profiler.passes(run), 1);
    EXPECT_DOUBLE_EQ(profiler.totalMs(run), 12);

    // Sections are independent; three passes add up.
    for (int pass = 0; pass < 3; ++pass) {
        profiler.begin(TProfileSection::Draw);
        // Passes take 1, 2 and 3 ms, adding up to 6.
        clock.advance(pass + 1);
        profiler.end(TProfileSection::Draw);
    }
    EXPECT_EQ(profiler.passes(TProfileSection::Draw), 3);
    EXPECT_DOUBLE_EQ(profiler.totalMs(TProfileSection::Draw), 6);
    EXPECT_EQ(profiler.passes(run), 1);

    // An end without its begin leaves the depth negative: nothing counts until reset.
    const TProfileSection free = static_cast<TProfileSection>(200);
    // The unmatched end takes the depth to -1, so the begin only brings it back to 0, and its end
    // returns it to -1 without counting a pass; 200 is a number with no named section.
    profiler.end(free);
    profiler.begin(free);
    clock.advance(3);
    profiler.end(free);
    EXPECT_EQ(profiler.passes(free), 0);
    EXPECT_EQ(profiler.depth(free), -1);

    // reset clears passes, depth and time for every section, the unnamed 200 included.
    profiler.reset();
    for (const TProfileSection s : {run, TProfileSection::Draw, free}) {
        EXPECT_EQ(profiler.passes(s), 0);
        EXPECT_EQ(profiler.depth(s), 0);
        EXPECT_DOUBLE_EQ(profiler.totalMs(s), 0);
    }
}

TEST(HeadlessProfiler, SectionNumbersAreTheProfilersOwn) {
    const std::pair<TProfileSection, int> numbers[] = {
        {TProfileSection::Measurement, 0}, {TProfileSection::DropPageValues, 1}, {TProfileSection::ParseClass, 10},
        {TProfileSection::FrameBatch, 45}, {TProfileSection::Draw, 46},          {TProfileSection::RootRun, 47},
        {TProfileSection::DrawSprites, 48}, {TProfileSection::Present, 49},      {TProfileSection::FillBackground, 50},
        {TProfileSection::RemovePage, 60}, {TProfileSection::ReadPage, 61},      {TProfileSection::InitPageClasses, 62},
        {TProfileSection::CutPatterns, 63}, {TProfileSection::PageLoad, 65},     {TProfileSection::BuildResources, 66},
        {TProfileSection::Eval, 70},       {TProfileSection::EvalRun, 72},
    };
    // Each section is pinned to its number.
    for (const auto& [section, number] : numbers) EXPECT_EQ(static_cast<int>(section), number);
}

TEST(HeadlessPageSwitch, RequestsAreCarriedOutInOrderOneAtATime) {
    THeadlessPageSwitch pages;
    EXPECT_FALSE(pages.changePending());
    // With nothing pending the call does nothing.
    pages.carryOutPendingChange();  // nothing pending: nothing happens
    EXPECT_TRUE(pages.carriedOut().empty());
    pages.request("a.cmml");
    pages.request("b.cmml");
    EXPECT_TRUE(pages.changePending());
    // Each call carries out one request, oldest first, and leaves the rest pending.
    pages.carryOutPendingChange();
    EXPECT_EQ(pages.carriedOut(), (std::vector<std::string>{"a.cmml"}));
    EXPECT_TRUE(pages.changePending());
    pages.carryOutPendingChange();
    EXPECT_FALSE(pages.changePending());
    EXPECT_EQ(pages.carriedOut(), (std::vector<std::string>{"a.cmml", "b.cmml"}));
    // The deactivation pause is off by default.
    EXPECT_FALSE(pages.deactivationPause());
}

TEST(HeadlessInput, KeysMouseAndJoysticksAreWhatWasSet) {
    THeadlessInput input;
    IKeyState& keys = input.keys();
    // Nothing is down at the start, codes out of range such as -1 and 256 included.
    for (const std::int32_t code : {1, 2, 4, 13, 65, -1, 256}) EXPECT_FALSE(keys.isDown(code)) << code;

    input.keyboard().press(65);
    // The three booleans after x and y are the mouse buttons, which show as key codes 1, 2 and 4.
    input.setMouse({10, 20, true, false, true});
    EXPECT_TRUE(keys.isDown(65));
    EXPECT_TRUE(keys.isDown(1));   // left button
    EXPECT_FALSE(keys.isDown(2));  // right button
    EXPECT_TRUE(keys.isDown(4));   // middle button
    // Moving the mouse changes only its position; the left button stays down.
    input.moveMouse(-3, 7);
    EXPECT_EQ(input.mouse().x, -3);
    EXPECT_EQ(input.mouse().y, 7);
    EXPECT_TRUE(input.mouse().left);
    input.showCursor(false);
    EXPECT_FALSE(input.cursorVisible());

    // No stick until one is plugged in; numbers outside 0 and 1 are never plugged.
    for (const int stick : {0, 1, 2, -1}) EXPECT_FALSE(input.readJoystick(stick)) << stick;
    // Only sticks 0 and 1 can be plugged, so the call for stick 2 has no effect.
    input.setJoystick(1, {0, 65535, 0x5});
    input.setJoystick(2, {1, 1, 1});
    ASSERT_TRUE(input.readJoystick(1));
    EXPECT_EQ(input.readJoystick(1)->y, 65535);
    EXPECT_EQ(input.readJoystick(1)->buttons, 0x5u);
    EXPECT_FALSE(input.readJoystick(0));
    EXPECT_FALSE(input.readJoystick(2));
    input.unplugJoystick(1);
    EXPECT_FALSE(input.readJoystick(1));
}

TEST(HeadlessWindowChrome, KeepsTheLastTextOfEachWindow) {
    THeadlessWindowChrome chrome;
    // Each window keeps only its last caption; the loader's was never set and reads empty.
    chrome.setCaption(TWindowKind::Main, "Game 1.0");
    chrome.setCaption(TWindowKind::Debugger, "0:0000000000");
    chrome.setCaption(TWindowKind::Debugger, "0:1000000000");
    chrome.setStatusText("Loading");
    chrome.setPreemptionLabel("Preempted");
    chrome.showLoaderWindow();
    EXPECT_EQ(chrome.caption(TWindowKind::Main), "Game 1.0");
    EXPECT_EQ(chrome.caption(TWindowKind::Debugger), "0:1000000000");
    EXPECT_EQ(chrome.caption(TWindowKind::Loader), "");
    EXPECT_EQ(chrome.statusText(), "Loading");
    EXPECT_EQ(chrome.preemptionLabel(), "Preempted");
    EXPECT_EQ(chrome.loaderWindowShown(), 1);
}

TEST(HeadlessMessageBox, WritesToStandardErrorAsUtf8) {
    THeadlessMessageBox box;
    testing::internal::CaptureStderr();
    // The box converts the Shift-JIS text to UTF-8, writes it to standard error with a newline and
    // counts the showing.
    box.show("\x83\x65\x83\x58\x83\x67 ok");  // Shift-JIS katakana "tesuto"
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88 ok\n");
    EXPECT_EQ(box.shown(), 1);
}

TEST(HeadlessHost, HandsOutACompleteHostOfItsOwnBackends) {
    THeadlessHost headless;
    const THost host = headless.host();
    // RequireComplete throws EVarno when a member is null, as the next test shows.
    EXPECT_NO_THROW(RequireComplete(host));
    EXPECT_EQ(host.screen, &headless.screen());
    EXPECT_EQ(host.input, &headless.input());
    // By default the host's clock is the fake clock.
    EXPECT_EQ(host.clock, &headless.fakeClock());
    EXPECT_TRUE(host.debug->autoRun());

    // The fake clock times the profiler, so its sections are repeatable.
    host.profiler->begin(TProfileSection::Eval);
    headless.fakeClock().advance(7);
    host.profiler->end(TProfileSection::Eval);
    EXPECT_DOUBLE_EQ(headless.profiler().totalMs(TProfileSection::Eval), 7);

    // A steady clock kind gives the host a clock other than the fake one.
    THeadlessHost steady(TClockKind::Steady);
    EXPECT_NE(steady.host().clock, &steady.fakeClock());
}

TEST(HeadlessHost, AnIncompleteHostNamesWhatItLacks) {
    THeadlessHost headless;
    struct TCase {
        void (*remove)(THost&);
        const char* message;
    };
    const TCase cases[] = {
        {[](THost& h) { h.screen = nullptr; }, "the host has no screen"},
        {[](THost& h) { h.sound = nullptr; }, "the host has no sound feed"},
        {[](THost& h) { h.pages = nullptr; }, "the host has no page switch"},
        {[](THost& h) { h.profiler = nullptr; }, "the host has no profiler"},
        {[](THost& h) { h.chrome = nullptr; }, "the host has no window chrome"},
        {[](THost& h) { h.messageBox = nullptr; }, "the host has no message box"},
        {[](THost& h) { h.input = nullptr; }, "the host has no input"},
        {[](THost& h) { h.clock = nullptr; }, "the host has no clock"},
        {[](THost& h) { h.debug = nullptr; }, "the host has no debug control"},
    };
    // Each case clears one member in a fresh copy of the host, and the message must name that
    // member.
    for (const TCase& c : cases) {
        THost host = headless.host();
        c.remove(host);
        try {
            RequireComplete(host);
            // Reached only if nothing was thrown.
            ADD_FAILURE() << c.message;
        } catch (const EVarno& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace varno
