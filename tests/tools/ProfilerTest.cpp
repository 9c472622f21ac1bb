// The profiler on a fake clock: nesting, passes, totals, the table's values, orders and rows, the frame history.
#include <gtest/gtest.h>

#include "runtime/Clock.h"
#include "tools/TimeAnalyzer.h"
#include "tools/TimedSoundFeed.h"

namespace varno {
namespace {

using S = TProfileSection;

class ProfilerTest : public ::testing::Test {
protected:
    // One outermost pass of section lasting ms.
    void pass(TProfileSection section, double ms) {
        profiler.begin(section);
        clock.advance(ms);
        profiler.end(section);
    }
    double value(TProfileSection section, TProfileColumn column) {
        return profiler.value(static_cast<int>(section), static_cast<int>(column));
    }

    TFakeClock clock;
    TTimeAnalyzer profiler{clock};
};

// The total is 2 + 3 + 5 = 10 ms, measured from the outer begin to the outer end. The inner end
// adds no pass and no time; passes(47) rises only at the outer end.
TEST_F(ProfilerTest, NestedPairsOfOneSectionCountOnceFromTheOutermostBegin) {
    profiler.begin(S::RootRun);
    clock.advance(2);
    profiler.begin(S::RootRun);
    clock.advance(3);
    profiler.end(S::RootRun);
    EXPECT_EQ(profiler.passes(47), 0);
    clock.advance(5);
    profiler.end(S::RootRun);
    EXPECT_EQ(profiler.passes(47), 1);
    EXPECT_DOUBLE_EQ(value(S::RootRun, TProfileColumn::TotalMs), 10);
    EXPECT_EQ(profiler.depth(47), 0);
}

TEST_F(ProfilerTest, AnEndWithoutItsBeginRecordsNothingUntilReset) {
    // This stray end takes the depth to -1. The following begin only brings it back to 0, so the
    // pair records nothing and the depth ends at -1 again. Only reset clears this.
    profiler.end(S::Draw);
    pass(S::Draw, 4);
    EXPECT_EQ(profiler.passes(46), 0);
    EXPECT_EQ(profiler.depth(46), -1);
    profiler.reset();
    pass(S::Draw, 4);
    EXPECT_EQ(profiler.passes(46), 1);
}

TEST_F(ProfilerTest, ColumnsGiveNumberPassesTotalShareAndAverage) {
    profiler.reset();
    pass(S::Eval, 4);
    pass(S::Eval, 3);
    pass(S::Eval, 3);
    clock.advance(10);
    // Section 0 runs from reset: 10 ms of Eval plus 10 more gives 20 ms, so Eval's share is 10 /
    // 20 = 50%. Its average is 10 / 3, which formats to fifteen significant digits.
    profiler.showResults();  // section 0 spans 20 ms
    EXPECT_DOUBLE_EQ(value(S::Eval, TProfileColumn::Number), 70);
    EXPECT_DOUBLE_EQ(value(S::Eval, TProfileColumn::Passes), 3);
    EXPECT_DOUBLE_EQ(value(S::Eval, TProfileColumn::TotalMs), 10);
    EXPECT_DOUBLE_EQ(value(S::Eval, TProfileColumn::Percent), 50);
    EXPECT_EQ(FormatProfileNumber(value(S::Eval, TProfileColumn::AverageMs)), "3.33333333333333");
    EXPECT_TRUE(profiler.resultsVisible());
}

TEST_F(ProfilerTest, OutOfRangeNumbersAndSectionsWithoutPassesGiveZero) {
    pass(S::Eval, 4);
    // Numbers outside 0 to 255 give 0 in every column rather than failing.
    for (const int n : {-1, 256, 1000}) {
        for (int c = 0; c < kProfileColumns; ++c) EXPECT_EQ(profiler.value(n, c), 0) << n << " " << c;
    }
    EXPECT_EQ(profiler.value(71, 0), 0);  // never passed through
    EXPECT_EQ(profiler.value(70, 5), 0);  // no such column
}

TEST_F(ProfilerTest, AnImmediateStopShowsSectionZeroWithAZeroShare) {
    // This 100 ms comes before the reset, so section 0 starts at zero length and its row shows one
    // pass, 0 ms and a 0 share.
    clock.advance(100);
    profiler.reset();
    profiler.showResults();
    const auto rows = profiler.rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "0");
    EXPECT_EQ(rows[0][1], "1");
    EXPECT_EQ(rows[0][2], "0");
    EXPECT_EQ(rows[0][3], "0");
}

TEST_F(ProfilerTest, ResetForgetsPassesTotalsAndOpenNests) {
    pass(S::PageLoad, 9);
    profiler.begin(S::ReadPage);
    // Reset drops section 65's finished pass and section 61's open begin. It also begins section 0
    // again, so that section's depth is 1.
    profiler.reset();
    EXPECT_EQ(profiler.passes(65), 0);
    EXPECT_EQ(profiler.depth(61), 0);
    EXPECT_EQ(profiler.depth(0), 1);  // the measurement runs
}

TEST_F(ProfilerTest, OrdersSortDescendingAndOnlySectionsWithPassesAppear) {
    profiler.reset();
    pass(S::ParseClass, 30);  // 1 pass, 30 ms
    for (int i = 0; i < 4; ++i) pass(S::RootRun, 5);  // 4 passes, 20 ms, 5 each
    pass(S::Present, 1);
    pass(S::Present, 1);  // 2 passes, 2 ms, 1 each
    // Section 0 then spans 30 + 20 + 2 + 48 = 100 ms.
    clock.advance(48);
    profiler.showResults();  // section 0: 100 ms

    const auto firstColumn = [&] {
        std::vector<std::string> numbers;
        for (const auto& row : profiler.rows()) numbers.push_back(row[0]);
        return numbers;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(firstColumn(), (V{"0", "10", "47", "49"}));
    profiler.sortBy(TProfileOrder::ByTotal);
    EXPECT_EQ(firstColumn(), (V{"0", "10", "47", "49"}));
    profiler.sortBy(TProfileOrder::ByPasses);
    // By passes: 47 has 4 and 49 has 2, while 0 and 10 tie at one pass each and keep their earlier
    // order. By average, 100, 30, 5 and 1 ms give the first order again. ByNumber lists the
    // numbers ascending.
    EXPECT_EQ(firstColumn(), (V{"47", "49", "0", "10"}) ) << "ties between 0 and 10 keep the procedure's order";
    profiler.sortBy(TProfileOrder::ByAverage);
    EXPECT_EQ(firstColumn(), (V{"0", "10", "47", "49"}));
    profiler.sortBy(TProfileOrder::ByNumber);
    EXPECT_EQ(firstColumn(), (V{"0", "10", "47", "49"}));
}

TEST_F(ProfilerTest, SortingAFullTableOfDistinctAndEqualValuesIsDescending) {
    profiler.reset();
    // Every section gets a total between 0 and 6 ms, many equal, in a scrambled order.
    for (int n = 1; n < kProfileSections; ++n) pass(static_cast<TProfileSection>(n), (n * 37) % 7);
    profiler.showResults();
    profiler.sortBy(TProfileOrder::ByTotal);
    const auto rows = profiler.rows();
    ASSERT_EQ(rows.size(), 256u);
    // Starting at 2 leaves the first row out of the comparison.
    for (std::size_t i = 2; i < rows.size(); ++i) EXPECT_GE(std::stod(rows[i - 1][2]), std::stod(rows[i][2])) << i;
}

TEST_F(ProfilerTest, EachIdlePassLeavesScriptDrawAndSoundTimesInTheHistory) {
    struct TNoSound final : ISoundFeed {
        // Each fill costs 2 ms of fake time, which is what the sample's sound time measures.
        void feed() override { clock->advance(2); }
        void stop() override {}
        TFakeClock* clock = nullptr;
    } sound;
    sound.clock = &clock;
    TTimedSoundFeed timed(sound, profiler, kSoundFillSection);

    // This fill is outside any frame batch: it adds a pass of kSoundFillSection but no sound time
    // to the sample, hence 2 passes yet 2 ms.
    timed.feed();  // a fill outside a batch (a log line) is not the pass's
    profiler.begin(S::FrameBatch);
    pass(S::RootRun, 7);
    timed.feed();
    profiler.end(S::FrameBatch);
    // The script time comes from RootRun's 7 ms inside the batch and the draw time from Draw's 3
    // ms after it; one idle pass gives one history sample.
    pass(S::Draw, 3);

    ASSERT_EQ(profiler.history().size(), 1u);
    const TPhaseSample& sample = profiler.history().at(0);
    EXPECT_FLOAT_EQ(sample.scriptMs, 7);
    EXPECT_FLOAT_EQ(sample.soundMs, 2);
    EXPECT_FLOAT_EQ(sample.drawMs, 3);
    EXPECT_EQ(profiler.passes(static_cast<int>(kSoundFillSection)), 2);
}

TEST(PhaseHistoryTest, KeepsTheNewestSamplesOldestFirst) {
    TPhaseHistory history;
    const auto total = TPhaseHistory::kCapacity + 5;
    // Pushing kCapacity + 5 samples drops the first five, so the oldest kept is 5 and the newest
    // is total - 1.
    for (std::size_t i = 0; i < total; ++i) history.push({static_cast<float>(i), 0, 0});
    ASSERT_EQ(history.size(), TPhaseHistory::kCapacity);
    EXPECT_FLOAT_EQ(history.at(0).scriptMs, 5);
    EXPECT_FLOAT_EQ(history.at(TPhaseHistory::kCapacity - 1).scriptMs, static_cast<float>(total - 1));
}

}  // namespace
}  // namespace varno
