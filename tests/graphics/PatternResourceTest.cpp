// cpattern resources: first pattern numbers in "$pat_" globals, the 404 picture, writing, ReloadAll and page loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PatternTestSupport.h"
#include "base/MessageBox.h"
#include "graphics/pattern/CPat.h"
#include "graphics/pattern/PatternResources.h"
#include "resources/TreeFixture.h"
#include "runtime/NativeContract.h"

namespace varno {
namespace {

using namespace test;

class PatternResource : public TTreeFixture {
protected:
    void SetUp() override {
        TTreeFixture::SetUp();
        InstallPatternResources();
        std::filesystem::create_directories(hostDir() / "Kernel" / "images");
        // Every test starts with the kept 404 picture in Kernel/images under the program
        // directory, the picture that stands in for a missing or unreadable image.
        std::filesystem::copy_file(NotFoundImageSource(), hostDir() / "Kernel" / "images" / "404.bmp");
    }

    // A picture with `count` framed 4 × 4 patterns side by side, written under the program
    // directory (relative host path).
    void picture(const std::string& relative, int count) {
        // Frames come every 7 columns from x = 1. With count 2 the picture is 16 × 8, with frames
        // at 1–6 and 8–13.
        TImage image = Picture(7 * count + 2, 8);
        for (int i = 0; i < count; ++i) Frame(image, 1 + 7 * i, 1, 6 + 7 * i, 6, kRed);
        WriteBmp(hostDir() / relative, image);
    }

    std::int32_t global(const char* name) {
        const TValue* cell = GlobalCell(name);
        EXPECT_TRUE(cell != nullptr && cell->tag == tvInt) << name;
        // A missing or non-integer cell fails the check above. When there is no cell, −1 is
        // returned so the test can go on.
        return cell != nullptr ? cell->asInt() : -1;
    }
    // The pattern count of each image in the pattern list, in order.
    std::vector<int> counts() const {
        std::vector<int> result;
        for (const TPatRects* image : Patterns().images()) result.push_back(image->count());
        return result;
    }

    // Counts the surfaces made, one for each fresh cut.
    TFakeSurfaces surfaces;
};

TEST_F(PatternResource, EachImageGetsTheNumbersAfterThoseBeforeIt) {
    picture("pics/a.bmp", 2);
    picture("pics/b.bmp", 3);
    TResource& root = setRoot(
        "<resourcelist name=\"root\"><resourcelist name=\"usrglobal\"></resourcelist>"
        "<resourcelist name=\"images\">"
        "<cpattern name=\"$pat_a\" src=\"pics\\a.bmp\"/>"
        "<cpattern name=\"$pat_b\" src=\"pics\\b.bmp\"/>"
        "<cpattern name=\"$pat_again\" src=\"PICS\\A.BMP\"/>"
        "</resourcelist></resourcelist>");
    EXPECT_TRUE(root.Initialize());
    // The numbers run on: a takes 0 and 1, b takes 2 to 4, and the second use of a.bmp takes 5 and
    // 6, for a total of 7.
    EXPECT_EQ(global("$pat_a"), 0);
    EXPECT_EQ(global("$pat_b"), 2);
    EXPECT_EQ(global("$pat_again"), 5);
    EXPECT_EQ(Patterns().total(), 7);
    // Two resources naming one file share its cut image.
    ASSERT_EQ(counts(), (std::vector<int>{2, 3, 2}));
    // PICS\A.BMP names a.bmp in another letter case, so the cache hands back the same cut and only
    // two surfaces are made.
    EXPECT_EQ(Patterns().images()[0], Patterns().images()[2]);
    EXPECT_EQ(surfaces.made, 2);
    // Number 5 is the first pattern of the reused image, inside the frame that runs from 1 to 6.
    EXPECT_EQ(Patterns().locate(5)->elem->rect(), (TRect{2, 2, 6, 6}));
}

TEST_F(PatternResource, RepeatedPassesAddAnImageOnce) {
    picture("a.bmp", 2);
    TResource& root = setRoot(
        "<resourcelist name=\"root\"><resourcelist name=\"usrglobal\"></resourcelist>"
        "<class name=\"B\" src=\"b.varno\"/><class name=\"A\" src=\"a.varno\"/>"
        "<resourcelist name=\"images\"><cpattern name=\"$pat_a\" src=\"a.bmp\"/></resourcelist></resourcelist>");
    // B compiles once A has, so initialization takes two passes.
    int compiles = 0;
    // A class compiles once it is A, or once A has compiled. With B listed before A, the first
    // pass compiles only A and the second compiles B, three calls in all.
    hooks().compiler().onClass = [&](TRTTI& cls) {
        ++compiles;
        if (cls.Name() == "A" || FindClass("A")->Compiled()) cls.SetCompiled(true);
    };
    EXPECT_TRUE(root.Initialize());
    EXPECT_EQ(compiles, 3);
    EXPECT_EQ(counts(), (std::vector<int>{2}));
    // Neither the two passes nor a second Initialize add a.bmp more than once.
    EXPECT_TRUE(root.Initialize());
    EXPECT_EQ(counts(), (std::vector<int>{2}));
}

TEST_F(PatternResource, AMissingImageIsReportedAndThe404PictureTakesItsPlace) {
    picture("b.bmp", 3);
    TResource& root = setRoot(
        "<resourcelist name=\"root\"><resourcelist name=\"usrglobal\"></resourcelist>"
        "<resourcelist name=\"images\"><cpattern name=\"$pat_gone\" src=\"gone.png\"/>"
        "<cpattern name=\"$pat_b\" src=\"b.bmp\"/></resourcelist></resourcelist>");
    TMessageCapture messages;
    EXPECT_TRUE(root.Initialize());
    // The message names the full path under the program directory.
    EXPECT_EQ(messages.text(), programDir() + "\\gone.png: No such bmp/png file.\n");
    // The 404 picture is a single pattern, so $pat_gone gets 0 and $pat_b follows at 1. Pattern 0
    // has the 59 × 44 size of the panel inside the 404 frame.
    EXPECT_EQ(global("$pat_gone"), 0);
    EXPECT_EQ(global("$pat_b"), 1);
    EXPECT_EQ(Patterns().size(0), (TSize{59, 44}));
    // The 404 picture is cut through the same cache, under its path in Kernel\images.
    EXPECT_EQ(PatCache().find(programDir() + "\\Kernel\\images\\404.bmp"), Patterns().images()[0]);
}

TEST_F(PatternResource, AFileThatIsNoPictureIsReportedAndThe404PictureTakesItsPlace) {
    // A file of a few bytes of text that holds no picture.
    write("bad.bmp", "BM but nothing else");
    TResource& root = setRoot(
        "<resourcelist name=\"root\"><resourcelist name=\"usrglobal\"></resourcelist>"
        "<resourcelist name=\"images\"><cpattern name=\"$pat_bad\" src=\"bad.bmp\"/></resourcelist></resourcelist>");
    TMessageCapture messages;
    EXPECT_TRUE(root.Initialize());
    EXPECT_EQ(messages.count(), 1);
    // The test checks only that the message names the file.
    EXPECT_NE(messages.text().find("bad.bmp"), std::string::npos) << messages.text();
    EXPECT_EQ(Patterns().size(0), (TSize{59, 44}));
}

TEST_F(PatternResource, WithoutThe404PictureInitializationFails) {
    // With no 404 picture to fall back on, Initialize throws after two messages and leaves the
    // list empty.
    std::filesystem::remove(hostDir() / "Kernel" / "images" / "404.bmp");
    TResource& root = setRoot(
        "<resourcelist name=\"root\"><resourcelist name=\"usrglobal\"></resourcelist>"
        "<resourcelist name=\"images\"><cpattern name=\"$pat_gone\" src=\"gone.bmp\"/></resourcelist></resourcelist>");
    TMessageCapture messages;
    EXPECT_THROW(root.Initialize(), EVarno);
    EXPECT_EQ(messages.count(), 2);  // the missing file, then the missing 404 picture
    // The first message must be the one about gone.bmp.
    EXPECT_EQ(messages.text().rfind(programDir() + "\\gone.bmp: No such bmp/png file.\n", 0), 0u) << messages.text();
    EXPECT_TRUE(Patterns().images().empty());
}

TEST_F(PatternResource, WritesItsLineWithTheFileRelativeToTheBaseDirectory) {
    picture("pics/a.bmp", 1);
    setRoot(
        "<resourcelist name=\"root\"><resourcelist name=\"usrglobal\"></resourcelist>"
        "<resourcelist name=\"patterns\"><cpattern name=\"$pat_%3ca\" src=\"pics\\a.bmp\"/></resourcelist>"
        "</resourcelist>");
    // %3c in the XML reads as '<' in the resource's name, and the node is found by that name.
    TResource* node = FindResource("patterns.$pat_<a");
    ASSERT_NE(dynamic_cast<TCPat*>(node), nullptr);
    // Src holds the full path under the program directory.
    EXPECT_EQ(node->Src(), programDir() + "\\pics\\a.bmp");
    TLines lines;
    FindResource("patterns")->WriteTo(lines, "  ");
    // The file is written back relative to the program directory and the name is escaped again;
    // only the resourcelist lines carry the indent.
    EXPECT_EQ(lines, (TLines{"  <resourcelist name=\"patterns\">", "<cpattern name=\"$pat_%3ca\" src=\"pics\\a.bmp\"/>",
                             "  </resourcelist>"}));
    // A clone reads back the same node.
    const std::unique_ptr<TResource> clone = node->Clone();
    // The clone is a cpattern node too, with the same name and source.
    ASSERT_NE(dynamic_cast<TCPat*>(clone.get()), nullptr);
    EXPECT_EQ(clone->Name(), "$pat_<a");
    EXPECT_EQ(clone->Src(), node->Src());
}

// The kernel's folder is the top-level patterns list and the page's folder is usr.patterns. In the
// tests that use this, k.bmp has 2 patterns, p.bmp 3 and q.bmp 1.
constexpr const char* kKernelAndPage =
    "<resourcelist name=\"root\"><resourcelist name=\"usrglobal\"></resourcelist>"
    "<resourcelist name=\"patterns\"><cpattern name=\"$pat_k\" src=\"k.bmp\"/></resourcelist>"
    "<resourcelist name=\"usr\"><resourcelist name=\"patterns\">"
    "<cpattern name=\"$pat_p\" src=\"p.bmp\"/><cpattern name=\"$pat_q\" src=\"q.bmp\"/>"
    "</resourcelist></resourcelist></resourcelist>";

TEST_F(PatternResource, ReloadAllRenumbersKernelImagesFirstThenThePage) {
    picture("k.bmp", 2);
    picture("p.bmp", 3);
    picture("q.bmp", 1);
    TResource& root = setRoot(kKernelAndPage);
    // Something else in the list, and the usr images first: ReloadAll starts over.
    Patterns().addImage(programDir() + "\\q.bmp");
    FindResource("usr")->Initialize();
    EXPECT_EQ(global("$pat_p"), 1);
    // ReloadAll empties the list, then adds the kernel's images followed by the page's: k at 0, p
    // at 2, q at 5.
    ReloadAllPatterns();
    EXPECT_EQ(counts(), (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(global("$pat_k"), 0);
    EXPECT_EQ(global("$pat_p"), 2);
    EXPECT_EQ(global("$pat_q"), 5);
    // Three surfaces, because q.bmp's earlier cut is reused from the cache.
    EXPECT_EQ(surfaces.made, 3);

    // Without either folder it does nothing.
    Patterns().truncate(2);
    // Child 2 of root is usr, after usrglobal and patterns. Once usr is detached, ReloadAll leaves
    // the list as truncate left it.
    std::unique_ptr<TResource> page = dynamic_cast<TResourceList&>(root).Detach(2);
    ReloadAllPatterns();
    EXPECT_EQ(counts(), (std::vector<int>{2}));
}

TEST_F(PatternResource, StartUpRecordsTheKernelCountAndPageLoadsNumberFromIt) {
    picture("k.bmp", 2);
    picture("p.bmp", 3);
    picture("q.bmp", 1);
    TResource& root = setRoot(
        "<resourcelist name=\"root\"><resourcelist name=\"usrglobal\"></resourcelist>"
        "<resourcelist name=\"patterns\"><cpattern name=\"$pat_k\" src=\"k.bmp\"/></resourcelist></resourcelist>");
    EXPECT_TRUE(root.Initialize());
    // The recorded kernel count is the pattern total after start-up: k.bmp's 2.
    RecordKernelPatterns();
    EXPECT_EQ(Patterns().kernelCount(), 2);
    EXPECT_EQ(counts(), (std::vector<int>{2}));

    // No page yet.
    EXPECT_FALSE(LoadPagePatterns());
    EXPECT_EQ(counts(), (std::vector<int>{2}));

    // A page, loaded twice: its images follow the kernel's once.
    root.AddChild(ReadResourceText(
        "<resourcelist name=\"usr\"><resourcelist name=\"patterns\">"
        "<cpattern name=\"$pat_p\" src=\"p.bmp\"/><cpattern name=\"$pat_q\" src=\"q.bmp\"/>"
        "</resourcelist></resourcelist>"));
    // Each load drops what follows the kernel patterns before adding the page's, so a second load
    // gives the same list and the same numbers.
    for (int load = 0; load < 2; ++load) {
        EXPECT_TRUE(LoadPagePatterns());
        EXPECT_EQ(counts(), (std::vector<int>{2, 3, 1})) << load;
        EXPECT_EQ(global("$pat_q"), 5);
    }
    // Without the kernel's folder ReloadAll does nothing, and the page's Initialize alone
    // numbers the page's images from the kernel count.
    Patterns().append(*Patterns().images()[1]);
    dynamic_cast<TResourceList&>(root).Detach(1);
    EXPECT_TRUE(LoadPagePatterns());
    EXPECT_EQ(counts(), (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(global("$pat_p"), 2);
}

}  // namespace
}  // namespace varno
