// The pattern list: one numbering across the images in use, Locate, Size, Truncate and the colour keys.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "PatternTestSupport.h"
#include "base/MessageBox.h"
#include "graphics/pattern/PatRects.h"
#include "graphics/pattern/PatternList.h"

namespace varno {
namespace {

using namespace test;

// Cut images made by hand: count patterns each, pattern i of image k sized (k + 1) × (i + 1).
class PatternList : public ::testing::Test {
protected:
    void SetUp() override { Patterns().truncate(0); }
    void TearDown() override { Patterns().truncate(0); }

    TPatRects& image(int count, TColor key = kRed) {
        std::vector<TPatElem> patterns;
        const int k = static_cast<int>(m_images.size());
        for (int i = 0; i < count; ++i) patterns.push_back(TPatElem{10, 20, 10 + k + 1, 20 + i + 1, key});
        m_images.push_back(std::make_unique<TPatRects>(std::make_unique<TFakeSurface>(Picture(1, 1)), patterns));
        return *m_images.back();
    }
    void use(std::initializer_list<TPatRects*> images) {
        Patterns().truncate(0);
        for (TPatRects* i : images) Patterns().append(*i);
    }
    std::vector<TPatRects*> shown() const { return Patterns().images(); }

    std::vector<std::unique_ptr<TPatRects>> m_images;
};

TEST_F(PatternList, NumbersRunOnFromImageToImage) {
    TPatRects& a = image(2);
    TPatRects& b = image(3);
    use({&a, &b, &a});  // one image may be used twice
    EXPECT_EQ(Patterns().total(), 7);
    struct TWhere {
        int n;
        TPatRects* image;
        int element;
    };
    for (const TWhere w : {TWhere{0, &a, 0}, {1, &a, 1}, {2, &b, 0}, {4, &b, 2}, {5, &a, 0}, {6, &a, 1}}) {
        const auto found = Patterns().locate(w.n);
        ASSERT_TRUE(found) << w.n;
        EXPECT_EQ(found->image, w.image) << w.n;
        EXPECT_EQ(found->elem, &w.image->patterns()[static_cast<std::size_t>(w.element)]) << w.n;
    }
    EXPECT_EQ(Patterns().size(3), (TSize{2, 2}));
    for (const int none : {-1, 7, 1000}) {
        EXPECT_FALSE(Patterns().locate(none)) << none;
        EXPECT_EQ(Patterns().size(none), (TSize{0, 0})) << none;
    }
}

TEST_F(PatternList, TruncateDropsTheWholeImageHoldingTheNumberAndAllAfterIt) {
    TPatRects& a = image(2);
    TPatRects& b = image(3);
    TPatRects& c = image(1);
    struct TCase {
        int n;
        std::vector<TPatRects*> left;
    };
    const TCase cases[] = {
        {3, {&a}},            // in the middle of b
        {2, {&a}},            // b's first
        {5, {&a, &b}},        // c
        {6, {&a, &b, &c}},    // the total: nothing
        {-1, {&a, &b, &c}},   // no pattern number
        {0, {}},
    };
    for (const TCase& t : cases) {
        use({&a, &b, &c});
        Patterns().truncate(t.n);
        EXPECT_EQ(shown(), t.left) << t.n;
    }
}

TEST_F(PatternList, ImagesWithoutPatternsGoWhenTheyStartAtTheCut) {
    // Numbers cannot tell an empty image from its neighbours; those at the cut go, so that
    // reloads which truncate and add them again do not pile them up.
    TPatRects& empty = image(0);
    TPatRects& a = image(2);
    TPatRects& emptyToo = image(0);
    use({&empty, &a, &emptyToo});
    Patterns().truncate(2);
    EXPECT_EQ(shown(), (std::vector<TPatRects*>{&empty, &a}));
    Patterns().truncate(0);
    EXPECT_TRUE(shown().empty());
    use({&a, &empty, &a});
    Patterns().truncate(3);  // the second a's second pattern
    EXPECT_EQ(shown(), (std::vector<TPatRects*>{&a, &empty}));
    EXPECT_FALSE(Patterns().locate(2));
}

TEST_F(PatternList, MoreThan201ImagesInUseAreShownNotRefused) {
    TPatRects& a = image(1);
    for (int i = 0; i < 203; ++i) Patterns().append(a);
    TMessageCapture messages;
    EXPECT_TRUE(Patterns().locate(200));
    EXPECT_EQ(messages.count(), 0);
    EXPECT_TRUE(Patterns().locate(202));
    EXPECT_EQ(messages.text(), "202??\n");
}

TEST_F(PatternList, TheSurfaceKeyChangesOnlyWhenABlitAsksForAnother) {
    TPatRects& a = image(2, kBlue);
    use({&a});
    auto& surface = static_cast<TFakeSurface&>(a.surface());
    EXPECT_EQ(surface.colorKey(), kNoColorKey);
    for (int n : {0, 1, 0}) EXPECT_EQ(&Patterns().locate(n)->useKey(), &surface);
    EXPECT_EQ(surface.colorKey(), static_cast<std::int64_t>(kBlue));
    EXPECT_EQ(surface.keyChanges, 1);
    a.useKey(kRed);
    a.useKey(kBlue);
    EXPECT_EQ(surface.keyChanges, 3);
}

}  // namespace
}  // namespace varno
