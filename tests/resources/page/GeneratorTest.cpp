// Generators: their states through initialization passes, and setting their attributes from scripts.
#include <gtest/gtest.h>

#include "base/MessageBox.h"
#include "resources/ResourceLoader.h"
#include "resources/page/Generator.h"
#include "resources/page/PageFixture.h"

namespace varno::test {
namespace {

using TGeneratorTest = TPageFixture;

// Looks up a resource by dotted name as a generator. A name that is not one fails the test and
// reports the name.
TGenerator& GeneratorAt(const std::string& name) {
    auto* generator = dynamic_cast<TGenerator*>(FindResource(name));
    EXPECT_NE(generator, nullptr) << name;
    return *generator;
}

TEST_F(TGeneratorTest, StatesThroughInitialization) {
    LoadPage(copyWalker());
    // The className of this generator names a folder, not a class, and the generator is made
    // outside the page tree.
    auto folder = ReadResourceText("<generator className=\"classes\" name=\"$folder\"/>");
    auto* asFolder = dynamic_cast<TGenerator*>(folder.get());
    ASSERT_NE(asFolder, nullptr);
    struct TCase {
        TGenerator* generator;
        TGenState afterFirst;
        TGenState afterSecond;
        int messages;
    };
    // Each pass gets a fresh TInitContext. $ghost goes from Created to Done. $missing stays
    // ClassMissing and shows one message across both passes. The folder-named generator stays
    // ClassMissing and shows none.
    const TCase cases[] = {
        {&GeneratorAt("usr.extra.$ghost"), TGenState::Created, TGenState::Done, 0},
        {&GeneratorAt("usr.extra.$missing"), TGenState::ClassMissing, TGenState::ClassMissing, 1},
        {asFolder, TGenState::ClassMissing, TGenState::ClassMissing, 0},
    };
    for (const TCase& c : cases) {
        TMessageCapture messages;
        TInitContext first;
        c.generator->InitStep(first);
        EXPECT_EQ(c.generator->State(), c.afterFirst) << c.generator->Name();
        TInitContext second;
        c.generator->InitStep(second);
        EXPECT_EQ(c.generator->State(), c.afterSecond) << c.generator->Name();
        EXPECT_EQ(messages.count(), c.messages) << messages.text();
    }
    EXPECT_EQ(GeneratorAt("usr.extra.$missing").State(), TGenState::ClassMissing);
    // After its passes, $ghost is an object scripts can read: its speed field, and its _generator
    // as a native value.
    run("$_speed=$ghost.speed; $_gen=$ghost._generator;");
    EXPECT_EQ(globalText("$_speed"), "1");
    EXPECT_EQ(global("$_gen").tag, tvNative);
}

TEST_F(TGeneratorTest, SettingAttributesFromScripts) {
    RunPage(copyWalker());
    runFrames(1);
    TGenerator& walker = GeneratorAt("usr.gen.$walker");
    struct TCase {
        const char* statement;
        const char* name;
        const char* stored;
    };
    // _n_setGenAttr stores a string in quoted form, a number as its text and an object as an
    // objectFromID( expression, while changeAttr stores text unquoted. Only the prefix is
    // compared, so the object's ID need not be known.
    const TCase cases[] = {
        {"_n_setGenAttr(g, \"x\", \"abc\");", "x", "\"abc\""},
        {"$walker.changeAttr(\"x\", \"abc\");", "x", "abc"},
        {"_n_setGenAttr(g, \"y\", 42);", "y", "42"},
        {"_n_setGenAttr(g, \"y\", \"\");", "y", "\"\""},
        {"$walker.changeAttr(\"y\", \"\");", "y", ""},
        {"_n_setGenAttr(g, \"other\", $walker);", "other", "objectFromID("},
    };
    for (const TCase& c : cases) {
        run(std::string("g = getResource(\"usr.gen.$walker\").getTObject();") + c.statement);
        EXPECT_EQ(walker.Inst(c.name).substr(0, std::string(c.stored).size()), c.stored) << c.statement;
        // An empty expected text means the entry must be gone from Insts, not merely empty.
        if (std::string(c.stored).empty()) {
            for (const std::string& entry : walker.Insts()) EXPECT_NE(EntryName(entry), c.name);
        }
    }
    TMessageCapture messages;
    // A first argument that is not a generator makes Eval fail, with a message containing "invalid
    // generator".
    EXPECT_NE(Eval("extends classes.lang.Object; _n_setGenAttr(3, \"x\", 1);"), kEvalOk);
    EXPECT_NE(messages.text().find("invalid generator"), std::string::npos) << messages.text();
}

TEST_F(TGeneratorTest, WritingStoresTheObjectStateFirst) {
    RunPage(copyWalker());
    runFrames(3);
    TLines lines;
    GeneratorAt("usr.gen.$walker").WriteTo(lines, "  ");
    ASSERT_EQ(lines.size(), 1u);
    // There is one line with no leading indent. inst_x is 19, as after three frames, so the
    // running object's fields are stored before writing, and inst_zz, which is not a field, keeps
    // its value.
    EXPECT_EQ(lines[0],
              "<generator className=\"Walker\" name=\"$walker\" inst_speed=\"3\" inst_zz=\"9\" inst_x=\"19\" "
              "inst_y=\"20\" inst_p=\"-1\" inst_f=\"0\"/>");
}

}  // namespace
}  // namespace varno::test
