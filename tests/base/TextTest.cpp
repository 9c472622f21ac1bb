// Source text: UTF-8 files become the system's Shift-JIS, Shift-JIS and ASCII files stay as they are.
#include <gtest/gtest.h>

#include <string>

#include "base/Text.h"

namespace varno {
namespace {

TEST(SourceText, Utf8BecomesShiftJisAndEverythingElseStays) {
    const std::string kanjiSjis = "\x8A\xBF\x8E\x9A";         // "kanji" in Shift-JIS
    const std::string kanjiUtf8 = "\xE6\xBC\xA2\xE5\xAD\x97";  // the same in UTF-8
    const struct {
        std::string file;
        std::string kept;
    } cases[] = {
        {"a = \"" + kanjiUtf8 + "\";\n", "a = \"" + kanjiSjis + "\";\n"},
        {"\xEF\xBB\xBF" "a = 1;\n", "a = 1;\n"},                      // the byte-order mark goes
        {"\xEF\xBB\xBF" + kanjiUtf8, kanjiSjis},
        {"a = \"" + kanjiSjis + "\";\n", "a = \"" + kanjiSjis + "\";\n"},  // Shift-JIS stays
        {"plain ascii\r\n", "plain ascii\r\n"},
        {"\xB1\xB2\xB3", "\xB1\xB2\xB3"},                            // half-width katakana stays
        {"x" + kanjiUtf8.substr(0, 2), "x" + kanjiUtf8.substr(0, 2)},  // a cut sequence is not UTF-8
        {"caf\xC3\xA9", "caf?"},                                      // no Shift-JIS form: '?'
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(SourceText(c.file), c.kept) << c.file;
}

}  // namespace
}  // namespace varno
