// Hot reload on a running page: a class rewritten on disk while its objects live and its
// processes run, driven frame by frame in this process.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "base/MessageBox.h"
#include "resources/ClassCache.h"
#include "resources/page/PageFixture.h"
#include "runtime/ClassSwap.h"
#include "runtime/Object.h"
#include "runtime/RTTI.h"
#include "runtime/Symbols.h"
#include "services/reload/ClassReloader.h"

namespace varno::test {
namespace {

std::filesystem::path ReloadData(const std::string& file) {
    return std::filesystem::path(VARNO_TEST_DATA) / "reload" / file;
}

// The second version of the counter: main counts in thousands, step adds 10, report says
// "v2", extra is new, the member added is new and legacy is gone.
constexpr const char* kCounterV2 =
    "extends classes.game.Char;\r\n"
    "\r\n"
    "function main() {\r\n"
    "  while (1) {\r\n"
    "    ticks = ticks + 1000;\r\n"
    "    step();\r\n"
    "    update();\r\n"
    "  }\r\n"
    "}\r\n"
    "\r\n"
    "function step() {\r\n"
    "  value = value + 10;\r\n"
    "}\r\n"
    "\r\n"
    "function report() {\r\n"
    "  return \"v2\";\r\n"
    "}\r\n"
    "\r\n"
    "function extra() {\r\n"
    "  added = added;\r\n"
    "  return 7;\r\n"
    "}\r\n";

// The counter page running in the project folder, with a reloader fed by hand.
class TReloadTest : public TPageFixture {
protected:
    void SetUp() override {
        TPageFixture::SetUp();
        for (const char* file : {"Counter.cmml", "Counter.varno", "Fast.varno"}) {
            std::filesystem::copy_file(ReloadData(file), game() / file);
        }
        auto watcher = std::make_unique<TManualWatcher>();
        m_watcher = watcher.get();
        m_reloader = std::make_unique<TClassReloader>(std::move(watcher));
        RunPage(gamePath("Counter.cmml"));
        runFrames(3);
    }
    void TearDown() override {
        m_reloader.reset();
        TPageFixture::TearDown();
    }

    // Writes the counter's source and lets the reloader notice it between frames.
    std::vector<TReloadOutcome> rewrite(const std::string& text) {
        WriteBytes(game() / "Counter.varno", text);
        m_watcher->notify(game() / "Counter.varno");
        return m_reloader->poll();
    }
    TfObject* object(const std::string& global) {
        const TValue v = this->global(global);
        return v.tag == tvObject ? AsObject(v) : nullptr;
    }
    // The member's value in the object, by name (null when the class has no such member).
    TValue member(const std::string& global, const std::string& name) {
        TfObject* o = object(global);
        if (o == nullptr) return TValue::Null();
        const int index = o->rtti()->Members().indexOf(Intern(name));
        return index < 0 ? TValue::Null() : o->member(index);
    }
    std::string text(const std::string& global, const std::string& name) { return ToText(member(global, name)); }

    TManualWatcher* m_watcher = nullptr;
    std::unique_ptr<TClassReloader> m_reloader;
};

TEST_F(TReloadTest, WatchesTheProjectsClassSourcesOnly) {
    m_reloader->poll();
    const std::set<std::filesystem::path>& watched = m_watcher->watched();
    EXPECT_EQ(watched.count((game() / "Counter.varno").lexically_normal()), 1u);
    EXPECT_EQ(watched.count((game() / "Fast.varno").lexically_normal()), 1u);
    for (const std::filesystem::path& file : watched) EXPECT_EQ(file.parent_path(), game().lexically_normal());
}

TEST_F(TReloadTest, ARewrittenClassKeepsItsObjectsAndRunsTheNewCode) {
    ASSERT_EQ(text("$counter", "ticks"), "3");
    ASSERT_EQ(text("$counter", "value"), "103");
    ASSERT_EQ(text("$fast", "value"), "3003");
    TfObject* counter = object("$counter");
    TfObject* fast = object("$fast");
    ASSERT_NE(counter, nullptr);
    ASSERT_NE(fast, nullptr);
    TRTTI* cls = counter->rtti();
    run("$_r = $counter.report();");
    ASSERT_EQ(globalText("$_r"), "v1");

    const std::vector<TReloadOutcome> outcomes = rewrite(kCounterV2);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].reloaded) << outcomes[0].message;
    // The log names what changed, the member that stays and the subclass that followed.
    EXPECT_NE(outcomes[0].message.find("changed main, step, report"), std::string::npos) << outcomes[0].message;
    EXPECT_NE(outcomes[0].message.find("member legacy is gone from the source"), std::string::npos);
    EXPECT_NE(outcomes[0].message.find("Fast"), std::string::npos);

    // Same objects, same class, members as they were; the added one is null, also in the
    // subclass's object, whose own member moved up behind it.
    EXPECT_EQ(object("$counter"), counter);
    EXPECT_EQ(object("$fast"), fast);
    EXPECT_EQ(counter->rtti(), cls);
    EXPECT_EQ(text("$counter", "value"), "103");
    EXPECT_EQ(member("$counter", "added").tag, tvNull);
    EXPECT_EQ(member("$fast", "added").tag, tvNull);
    EXPECT_GE(cls->Members().indexOf(Intern("added")), 0);
    EXPECT_EQ(text("$fast", "boost"), "1000");
    EXPECT_EQ(text("$counter", "legacy"), "1");

    runFrames(2);
    // The process inside main finishes that call on the old code (ticks++), while step, called
    // anew each frame, runs its new body; the subclass's super call reaches it too.
    EXPECT_EQ(text("$counter", "ticks"), "5");
    EXPECT_EQ(text("$counter", "value"), "123");
    EXPECT_EQ(text("$fast", "value"), "5023");
    EXPECT_EQ(text("$fast", "boost"), "1000");
    run("$_r = $counter.report(); $_e = $counter.extra(); $_f = $fast.extra();");
    EXPECT_EQ(globalText("$_r"), "v2");
    EXPECT_EQ(globalText("$_e"), "7");
    EXPECT_EQ(globalText("$_f"), "7");

    // The next start loads the new code from the refreshed cache.
    const std::string cache = ReadBytes(HostPath(ClassCacheName(cls->Src())));
    EXPECT_NE(cache.find("extra"), std::string::npos);
    EXPECT_EQ(cache.find("legacy"), std::string::npos);
}

TEST_F(TReloadTest, ABrokenSourceIsShownWithItsPositionAndTheGameRunsOn) {
    ASSERT_TRUE(rewrite(kCounterV2)[0].reloaded);
    runFrames(1);
    ASSERT_EQ(text("$counter", "value"), "113");

    struct TCase {
        const char* what;
        std::string source;
        std::string expected;  // a regular expression the shown error matches
    };
    const TCase cases[] = {
        {"syntax error", "extends classes.game.Char;\r\nfunction step() {\r\n  value = value + ;\r\n}\r\n",
         R"(Counter\.varno:3:\d+: Syntax Error)"},
        {"compile error", "extends classes.game.Char;\r\nfunction step() {\r\n  missingMethod(1);\r\n}\r\n",
         R"(Counter\.varno:\d+:\d+: )"},
        {"garbage", std::string("\x01\x02}}{{ %%% \xff\xfe", 14), R"(Counter\.varno:\d+:\d+: )"},
        {"empty file", "", R"(Counter\.varno:1:1: )"},
        {"another superclass", "extends classes.lang.Object;\r\nfunction step() {\r\n  value = value + 99;\r\n}\r\n",
         R"(superclass changed from classes\.game\.Char to classes\.lang\.Object)"},
    };
    int frames = 1;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TMessageCapture messages;
        const std::vector<TReloadOutcome> outcomes = rewrite(c.source);
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_FALSE(outcomes[0].reloaded);
        EXPECT_TRUE(std::regex_search(outcomes[0].message, std::regex(c.expected))) << outcomes[0].message;
        EXPECT_NE(messages.text().find("Counter.varno:"), std::string::npos) << messages.text();
        // The running code is untouched: the game goes on with the second version.
        runFrames(1);
        ++frames;
        EXPECT_EQ(text("$counter", "value"), std::to_string(103 + 10 * frames));
    }
    // Put right, the source reloads again.
    EXPECT_TRUE(rewrite(kCounterV2)[0].reloaded);
}

TEST_F(TReloadTest, MembersAddedBeyondTheSpareSlotsAreRefusedWithoutHarm) {
    std::string source = kCounterV2;
    std::string extra = "\r\nfunction many() {\r\n";
    for (int i = 0; i <= TClassReloader::kSpareMembers; ++i) extra += "  m" + std::to_string(i) + " = 1;\r\n";
    source += extra + "}\r\n";
    TMessageCapture messages;
    const std::vector<TReloadOutcome> outcomes = rewrite(source);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(outcomes[0].reloaded);
    EXPECT_NE(outcomes[0].message.find("no room for the added members"), std::string::npos) << outcomes[0].message;
    runFrames(1);
    EXPECT_EQ(text("$counter", "value"), "104");
    EXPECT_EQ(text("$fast", "boost"), "1000");
}

}  // namespace
}  // namespace varno::test
