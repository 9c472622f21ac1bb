// Cutting pictures into patterns: frames found in reading order, their keys, the failures and their log lines.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "PatternTestSupport.h"
#include "graphics/pattern/PatternCut.h"
#include "runtime/Clock.h"
#include "runtime/host/headless/HeadlessSoundFeed.h"

namespace varno {
namespace {

using namespace test;

// "(left,top,right,bottom) key" for each pattern, so that a failure shows the whole cut.
std::string Describe(const std::vector<TPatElem>& patterns) {
    std::ostringstream out;
    for (const TPatElem& p : patterns) {
        // The key is written in hex, and the stream goes back to decimal before the next pattern's
        // coordinates, so a kRed key reads as ff and white as ffffff.
        out << "(" << p.left << "," << p.top << "," << p.right << "," << p.bottom << ") " << std::hex << p.key
            << std::dec << "\n";
    }
    return out.str();
}

// One table row gives a drawing, the cut it must produce and the log it must write; an empty
// patterns string means no pattern at all.
struct TCutCase {
    const char* what;
    std::function<TImage()> draw;
    const char* patterns;  // Describe() of the expected cut
    const char* log;       // the lines logged while cutting
};

// Rects start one pixel inside the frame at left and top, but end on the frame's own line at right
// and bottom: a frame from 1 to 18 gives (2,2,18,18), 16 pixels wide. When a cut fails, the whole
// picture, from (1,1) to its width and height, becomes one pattern keyed with the background
// colour.
const TCutCase kCases[] = {
    {"two framed 16x16 pictures on white",
     [] {
         TImage image = Picture(40, 20);
         Frame(image, 1, 1, 18, 18, kRed);
         Frame(image, 20, 1, 37, 18, kRed);
         // Drawing inside a frame changes neither its rect nor its key.
         Fill(image, 5, 5, 12, 9, kBlue);  // what the artist drew inside
         Fill(image, 21, 2, 36, 17, kBlack);
         return image;
     },
     "(2,2,18,18) ff\n(21,2,37,18) ff\n", ""},
    {"frames side by side without a background column read as one",
     [] {
         TImage image = Picture(40, 20);
         Frame(image, 1, 1, 18, 18, kRed);
         // The second frame's left side is column 19, right after the first frame's right side, so
         // the two merge into (2,2,36,18).
         Frame(image, 19, 1, 36, 18, kRed);
         return image;
     },
     "(2,2,36,18) ff\n", ""},
    {"reading order, and the key is the colour of the frame's top-left corner",
     [] {
         TImage image = Picture(24, 22);
         // This frame's top is row 3, below the row-1 frame, so it comes second; the blue corner
         // pixel makes its key ff0000.
         Frame(image, 12, 3, 20, 8, kRed);  // starts lower, found second
         Put(image, 12, 3, kBlue);
         Frame(image, 1, 1, 10, 10, kRed);
         Frame(image, 1, 13, 8, 18, kBlack);
         // A red pixel inside the black frame is drawing, not frame, so the key stays 0.
         Put(image, 4, 15, kRed);
         return image;
     },
     "(2,2,10,10) ff\n(13,4,20,8) ff0000\n(2,14,8,18) 0\n", ""},
    {"colours within 32 of the background are background",
     [] {
         TImage image = Picture(20, 20);
         // Distance is summed over the channels: 10 + 10 + 10 = 30 from white, so this pixel stays
         // background.
         Put(image, 15, 2, 0xF5F5F5);  // distance 30
         Fill(image, 0, 19, 19, 19, 0xEAFFFF);  // distance 21, the whole bottom row
         // 0xF4F5F5 is 11 + 10 + 10 = 31 from white, still within 32, so no frame is seen here and
         // only the red one is cut.
         Frame(image, 1, 1, 10, 10, 0xF4F5F5);  // distance 31: no frame at all
         Frame(image, 2, 12, 12, 17, kRed);
         return image;
     },
     "(3,13,12,17) ff\n", ""},
    {"a picture touching a frame's right side from outside makes the whole image one pattern",
     [] {
         TImage image = Picture(40, 20, kBlack);
         Frame(image, 1, 1, 18, 18, kRed);
         // Column 19 touches the frame's right side at column 18.
         Put(image, 19, 5, kBlue);
         return image;
     },
     "(1,1,40,20) 0\n", "fail to q\n"},
    {"a frame running to the last column fails",
     [] {
         TImage image = Picture(20, 20);
         Frame(image, 1, 1, 19, 10, kRed);
         return image;
     },
     "(1,1,20,20) ffffff\n", "fail to q\n"},
    {"a frame whose right side is the last column but one fails as well",
     [] {
         TImage image = Picture(20, 20);
         Frame(image, 1, 1, 18, 10, kRed);
         return image;
     },
     "(1,1,20,20) ffffff\n", "fail to q\n"},
    {"a frame with nothing inside logs its corner and inner size",
     [] {
         TImage image = Picture(20, 20);
         Frame(image, 1, 1, 10, 10, kRed);
         // This 2 × 2 block logs (5,13)-(0,0): its corner, then an inner size of 6 − 5 − 1 = 0 by
         // 14 − 13 − 1 = 0.
         Fill(image, 5, 13, 6, 14, kRed);
         return image;
     },
     "(1,1,20,20) ffffff\n", "(5,13)-(0,0)\nfail to q\n"},
    {"a line is a frame one pixel high",
     [] {
         TImage image = Picture(20, 20);
         // A red run from 5 to 8 on row 5 logs (5,5)-(2,-1): inner width 8 − 5 − 1 = 2, inner
         // height 5 − 5 − 1 = −1.
         Fill(image, 5, 5, 8, 5, kRed);
         return image;
     },
     "(1,1,20,20) ffffff\n", "(5,5)-(2,-1)\nfail to q\n"},
    {"patterns found before a failure are dropped",
     [] {
         TImage image = Picture(40, 30);
         Frame(image, 1, 1, 10, 10, kRed);
         // This frame reaches the column before the last, so the cut fails and the first frame's
         // pattern is not kept.
         Frame(image, 1, 15, 38, 20, kRed);  // to the last column but one
         return image;
     },
     "(1,1,40,30) ffffff\n", "fail to q\n"},
    {"a pixel just below-right of a frame's corner is passed over",
     [] {
         TImage image = Picture(20, 20);
         Frame(image, 1, 1, 10, 10, kRed);
         // The blue pixel at (11,11) meets the corner at (10,10) only diagonally, so the cut goes
         // on and finds the blue-cornered frame below.
         Put(image, 11, 11, kBlue);
         Frame(image, 3, 13, 8, 17, kBlue);
         return image;
     },
     "(2,2,10,10) ff\n(4,14,8,17) ff0000\n", ""},
    {"a picture of background only has no patterns", [] { return Picture(30, 10, kBlue); }, "", ""},
    {"a single pixel has no patterns", [] { return Picture(1, 1); }, "", ""},
};

// Each case is drawn afresh. SCOPED_TRACE puts the case's text on every failure, and LogOf
// collects what the cut logs.
TEST(PatternCut, Cases) {
    for (const TCutCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const TImage image = c.draw();
        std::vector<TPatElem> patterns;
        const std::string log = LogOf([&] { patterns = CutPatterns(image); });
        EXPECT_EQ(Describe(patterns), c.patterns);
        EXPECT_EQ(log, c.log);
    }
}

TEST(PatternCut, AnImageWithoutPixelsHasNoPatterns) {
    EXPECT_TRUE(CutPatterns(TImage{}).empty());
    TImage broken = Picture(4, 4);
    // Three pixels for a 4 × 4 picture: a pixel count that does not match the size is an error,
    // while an image with no pixels at all just gives no patterns.
    broken.pixels.resize(3);
    EXPECT_THROW(CutPatterns(broken), EImageError);
}

// Each pair is checked both ways round. ColorsDiffer is true only above 32: 0x000020 against black
// is 32 and alike, 0x000021 is 33 and differs. 0x0A0B0C gives 10 + 11 + 12 = 33.
TEST(PatternCut, ColorDistanceIsTheSumOfTheChannelDifferences) {
    struct TDistance {
        TColor a, b;
        int distance;
        bool differ;
    };
    const TDistance cases[] = {
        {0xFFFFFF, 0xFFFFFF, 0, false},   {0x000000, 0xFFFFFF, 765, true}, {0x000020, 0x000000, 32, false},
        {0x000021, 0x000000, 33, true},   {0x0A0B0C, 0x000000, 33, true},  {0x100000, 0x001000, 32, false},
        {0xFF000000, 0x000000, 0, false},  // bits above the colour are no channel
    };
    for (const TDistance& c : cases) {
        EXPECT_EQ(ColorDistance(c.a, c.b), c.distance) << std::hex << c.a << " " << c.b;
        EXPECT_EQ(ColorDistance(c.b, c.a), c.distance);
        EXPECT_EQ(ColorsDiffer(c.a, c.b), c.differ);
    }
}

// A clock that moves on by a fixed step each time it is read.
class TSteppingClock final : public IClock {
public:
    explicit TSteppingClock(double step) : m_step(step) {}
    // The time moves on before it is returned, so the first read already gives one step, not zero.
    double nowMs() override { return m_now += m_step; }
    // Sleeping does nothing, so the test never waits.
    void sleepMs(int) override {}

private:
    double m_step;
    double m_now = 0;
};

// The counts show a feed each time more than 100 ms have passed since the last one. At 101 ms
// every row feeds. At 100 ms it takes two rows (200), giving 5. At 34 ms it takes three (102),
// giving 3. A stopped clock never feeds.
TEST(PatternCut, KeepsTheSoundFedEveryHundredMilliseconds) {
    // The kernel's host is shared, so it is saved here and put back at the end.
    const THost saved = Kernel().host();
    struct TRun {
        double stepMs;  // how far the clock moves between rows
        int feeds;      // for 10 rows
    };
    for (const TRun run : {TRun{101, 10}, TRun{100, 5}, TRun{34, 3}, TRun{0, 0}}) {
        // A fresh feed and clock for each run keep the counts from adding up across runs.
        THeadlessSoundFeed sound;
        TSteppingClock clock(run.stepMs);
        THost host;
        host.sound = &sound;
        host.clock = &clock;
        Kernel().setHost(host);
        CutPatterns(Picture(5, 10));
        EXPECT_EQ(sound.feeds(), run.feeds) << "step " << run.stepMs;
    }
    // Without a clock the steady one times it; without a feed there is nothing to do.
    THeadlessSoundFeed sound;
    THost host;
    host.sound = &sound;
    Kernel().setHost(host);
    CutPatterns(Picture(5, 10));
    EXPECT_EQ(sound.feeds(), 0);
    // An empty host, with neither feed nor clock, must still let the cut run without failing.
    Kernel().setHost({});
    CutPatterns(Picture(5, 10));
    Kernel().setHost(saved);
}

}  // namespace
}  // namespace varno
