// The pattern cache: one cut per file name and modification time, real BMP files in a temporary folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "PatternTestSupport.h"
#include "graphics/pattern/PatCache.h"
#include "graphics/pattern/PatternList.h"
#include "resources/SystemPath.h"

namespace varno {
namespace {

using namespace test;
namespace fs = std::filesystem;

class PatternCache : public ::testing::Test {
protected:
    // Writes name in the temporary folder, one framed picture of inner width `inner`,
    // and returns its system path.
    std::string write(const std::string& name, int inner) {
        TImage image = Picture(inner + 5, 8);
        Frame(image, 1, 1, inner + 2, 6, kRed);
        WriteBmp(m_dir.path() / name, image);
        return SystemPath(m_dir.path() / name);
    }
    // Moves the file's modification time on, as saving it again later would.
    void touch(const std::string& name, int seconds) {
        const fs::path path = m_dir.path() / name;
        fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(seconds));
    }

    TTempDir m_dir;
    TFakeSurfaces surfaces;
};

TEST_F(PatternCache, CutsAFileOnceWhileItsTimeStaysTheSame) {
    const std::string file = write("Hero.bmp", 5);
    TPatRects& first = PatCache().cut(file);
    ASSERT_EQ(first.count(), 1);
    EXPECT_EQ(first.patterns()[0].rect(), (TRect{2, 2, 7, 6}));
    EXPECT_EQ(first.surface().width(), 10);
    EXPECT_EQ(first.fileTime(), std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(
                                    fs::last_write_time(m_dir.path() / "Hero.bmp"))));

    // The same name in another letter case is the same entry.
    EXPECT_EQ(&PatCache().cut(file), &first);
    EXPECT_EQ(&PatCache().cut(SystemPath(m_dir.path() / "HERO.BMP")), &first);
    EXPECT_EQ(PatCache().size(), 1u);
    EXPECT_EQ(surfaces.made, 1);

    // Saved again with other contents: cut anew.
    write("Hero.bmp", 9);
    touch("Hero.bmp", 5);
    TPatRects& second = PatCache().cut(file);
    EXPECT_EQ(second.patterns()[0].rect(), (TRect{2, 2, 11, 6}));
    EXPECT_EQ(surfaces.made, 2);
    EXPECT_EQ(PatCache().size(), 1u);
    EXPECT_EQ(PatCache().find(file), &second);
}

TEST_F(PatternCache, AnImageInUseOutlivesItsReplacement) {
    const std::string file = write("a.bmp", 5);
    Patterns().addImage(file);
    TPatRects* old = Patterns().images()[0];
    write("a.bmp", 7);
    touch("a.bmp", 5);
    Patterns().addImage(file);
    ASSERT_EQ(Patterns().images().size(), 2u);
    EXPECT_NE(Patterns().images()[1], old);
    // The list still shows the old cut until it lets go of it.
    EXPECT_EQ(Patterns().size(0), (TSize{5, 4}));
    EXPECT_EQ(Patterns().size(1), (TSize{7, 4}));
    EXPECT_EQ(&Patterns().locate(0)->useKey(), &old->surface());
    Patterns().truncate(0);
    Patterns().addImage(file);  // a cache hit
    EXPECT_EQ(surfaces.made, 2);
    EXPECT_EQ(Patterns().size(0), (TSize{7, 4}));
}

TEST_F(PatternCache, AFileThatIsNoPictureLeavesTheCacheAsItWas) {
    const std::string file = write("a.bmp", 5);
    TPatRects& good = PatCache().cut(file);
    WriteBytes(m_dir.path() / "a.bmp", "not a picture");
    touch("a.bmp", 5);
    EXPECT_THROW(PatCache().cut(file), EImageError);
    EXPECT_EQ(PatCache().find(file), &good);
    EXPECT_THROW(PatCache().cut(SystemPath(m_dir.path() / "gone.bmp")), EImageError);
    EXPECT_EQ(PatCache().find(SystemPath(m_dir.path() / "gone.bmp")), nullptr);
    EXPECT_EQ(PatCache().size(), 1u);
}

TEST_F(PatternCache, ClearForgetsEveryImageAndEmptiesTheList) {
    Patterns().addImage(write("a.bmp", 5));
    Patterns().addImage(write("b.bmp", 5));
    PatCache().clear();
    EXPECT_EQ(PatCache().size(), 0u);
    EXPECT_TRUE(Patterns().images().empty());
}

}  // namespace
}  // namespace varno
