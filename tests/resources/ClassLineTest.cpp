// A class node's resource line: one line with the markup's escaping, read back as the same class.
#include <gtest/gtest.h>

#include "TreeFixture.h"
#include "base/Text.h"

namespace varno {
namespace {

using test::TTreeFixture;

class ClassLine : public TTreeFixture {};

TEST_F(ClassLine, OneLineWithTheIndentAndTheRelativeSource) {
    auto cls = std::make_unique<TRTTI>("Boot", programDir() + "\\usr\\boot.varno", "system");
    TLines lines;
    cls->WriteTo(lines, " ");
    EXPECT_EQ(lines, TLines{" <class name=\"Boot\" src=\"usr\\boot.varno\" category=\"system\"/>"});
}

// Every character the markup escapes, in each attribute of the line: what is written reads
// back as the same bytes, by the loader and by a clone. A raw NUL would end the text there.
TEST_F(ClassLine, EscapedCharactersRoundTrip) {
    struct TCase {
        const char* what;
        std::string name;
        std::string file;  // the source, relative to the program directory
        std::string category;
    } cases[] = {
        {"markup characters", "A<b>\"c\"", "sub\\50%\"<x>\".varno", "say \"hi\" <now> 100%"},
        {"NUL bytes", std::string("N\0ul", 4), std::string("sub\\a\0b.varno", 13), std::string("\0cat\0", 5)},
        {"escapes' own texts", "%25%22", "sub\\%3c%00.varno", "%3e%00%"},
        {"double-byte text", Utf8ToSjis("表示"), "sub\\" + Utf8ToSjis("画像") + ".varno", Utf8ToSjis("能力")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string src = programDir() + "\\" + c.file;
        auto cls = std::make_unique<TRTTI>(c.name, src, c.category);
        TLines lines;
        cls->WriteTo(lines, "  ");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].find('\0'), std::string::npos);

        std::unique_ptr<TResource> read = ReadResourceText(lines[0]);
        std::unique_ptr<TResource> cloned = cls->Clone();
        for (TResource* node : {read.get(), cloned.get()}) {
            auto* copy = dynamic_cast<TRTTI*>(node);
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->Name(), c.name);
            EXPECT_EQ(copy->Src(), src);
            EXPECT_EQ(copy->Category(), c.category);
        }
    }
}

}  // namespace
}  // namespace varno
