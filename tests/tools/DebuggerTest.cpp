// The debugger's model on a fixture class: breakpoints by line, stepping, run-until, halt, the views, the script profiler, GC.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "compiler/Compiler.h"
#include "compiler/CompilerHost.h"
#include "resources/MarkupFile.h"
#include "runtime/Collector.h"
#include "runtime/ScriptWorld.h"
#include "support/TestSupport.h"
#include "tools/debugger/DebuggerModel.h"

namespace varno {
namespace {

using test::TScriptWorld;

// Every statement on a line of its own; dear does ten times the loop of cheap.
constexpr const char* kFixture =
    "extends classes.lang.Object;\n"  // 1
    "function cheap(n) {\n"            // 2
    "  var i, m;\n"                    // 3
    "  i = 0;\n"                       // 4
    "  m = n;\n"                       // 5
    "  while (i < m) i++;\n"           // 6
    "  return i;\n"                    // 7
    "}\n"                              // 8
    "function dear(n) {\n"             // 9
    "  var i, m;\n"                    // 10
    "  i = 0;\n"                       // 11
    "  m = n * 10;\n"                  // 12
    "  while (i < m) i++;\n"           // 13
    "  return i;\n"                    // 14
    "}\n"                              // 15
    "function main() {\n"              // 16
    "  var a, b;\n"                    // 17
    "  a = cheap(100);\n"              // 18
    "  b = dear(100);\n"               // 19
    "  print(a + b);\n"                // 20
    "  return a + b;\n"                // 21
    "}\n";                             // 22

// One pause as the test saw it.
struct TSeen {
    // where keeps the model's own text for the pause, such as "breakpoint in Fixture.main at …";
    // the other fields are copies of the views taken at that moment, so later steps cannot change
    // what a test checks.
    std::string where;
    TLines listing;
    TLines stack;
    std::vector<TFrameView> frames;
};

// Each test gets a fresh temporary folder and script world, with the fixture written to disk and
// compiled in the constructor; makeModel must run before runMain, because every pause goes through
// the model it creates.
struct DebuggerTest : ::testing::Test {
    test::TTempDir dir;
    TScriptWorld world;
    // A full path inside the temporary folder; breakpoint texts are built as this path plus ":"
    // and a line number of kFixture.
    std::string file = (dir.path() / "Fixture.varno").string();
    // Non-owning: after the constructor's AddChild the class belongs to world.root().
    TRTTI* fixture = nullptr;
    // What the "user" does at each pause, in order; a pause beyond the list runs on.
    std::vector<std::function<void(TDebuggerModel&)>> actions;
    // One entry per pause, appended by the pump before that pause's action runs.
    std::vector<TSeen> seen;
    // Receives every line the model writes through setup.write; it is the only output when
    // makeModel(false) leaves the pump unset.
    TLines written;
    // Null until makeModel; the pump lambda dereferences it, so a pause must not come before
    // makeModel.
    std::unique_ptr<TDebuggerModel> model;

    DebuggerTest() {
        InstallCompiler();
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the class that names it is built.
        std::ofstream(file, std::ios::binary) << kFixture;
        auto owned = std::make_unique<TRTTI>("Fixture", file);
        fixture = owned.get();
        world.root().AddChild(std::move(owned));
        // The class is added to the root before compiling, and the root is passed to the compiler.
        // A compile error is reported with EXPECT rather than stopping the constructor.
        const auto error = CompileSource(*fixture, ToCrLfLines(kFixture), &world.root());
        EXPECT_FALSE(error.has_value()) << (error ? error->message : "");
        EXPECT_TRUE(fixture->Compiled());
    }

    // A model whose window "pumps" by doing the next action of the list.
    void makeModel(bool window = true) {
        TDebuggerSetup setup;
        setup.write = [this](const std::string& line) { written.push_back(line); };
        if (window) {
            // Called at each pause: it snapshots the four views, then does the next action. Once
            // the list is used up it calls run(), so every test ends with the process running on.
            // It always returns true.
            setup.pumpOnce = [this] {
                // Taken before the push_back, so the first pause uses actions[0].
                const std::size_t index = seen.size();
                seen.push_back({model->where(), model->listing(), model->stack(), model->frames()});
                if (index < actions.size()) {
                    actions[index](*model);
                } else {
                    model->run();
                }
                return true;
            };
        }
        model = std::make_unique<TDebuggerModel>(std::move(setup));
    }

    // Makes a new fixture object on each call unless one is given. The expected "int:1100" is
    // cheap(100) returning 100 plus dear(100) looping to 100 * 10 = 1000.
    std::string runMain(TfObject* o = nullptr) { return world.call(o != nullptr ? o : world.make(*fixture), "main"); }
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// An exact match of a whole line such as "a = 100", not a substring search.
bool HasVariable(const TFrameView& frame, const std::string& line) {
    return std::find(frame.variables.begin(), frame.variables.end(), line) != frame.variables.end();
}

TEST_F(DebuggerTest, ABreakpointByLineStopsAtTheStatementWithTheFramesVariablesByName) {
    makeModel();
    model->addBreakpoint("Fixture.varno:19");  // a bare file name finds the class's file
    ASSERT_EQ(model->breakpoints().size(), 1u);
    ASSERT_FALSE(model->breakpoints()[0].resolved.empty());
    EXPECT_EQ(runMain(), "int:1100");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(Contains(seen[0].where, "breakpoint in Fixture.main at ")) << seen[0].where;
    EXPECT_TRUE(Contains(seen[0].where, "Fixture.varno:19")) << seen[0].where;
    ASSERT_EQ(seen[0].frames.size(), 1u);
    EXPECT_TRUE(HasVariable(seen[0].frames[0], "a = 100"));
    EXPECT_TRUE(HasVariable(seen[0].frames[0], "b = null"));
    ASSERT_FALSE(seen[0].stack.empty());
    // rfind with a start of 0 is a starts-with test: the stack view's last line begins with
    // "proc.sp =".
    EXPECT_EQ(seen[0].stack.back().rfind("proc.sp =", 0), 0u);
    EXPECT_EQ(test::Printed(), "1100\n");
}

TEST_F(DebuggerTest, SteppingByLineAndByInstructionMovesTheListingAsExpected) {
    makeModel();
    model->addBreakpoint(file + ":18");
    actions.push_back([](TDebuggerModel& m) { m.stepLine(); });  // into cheap, its first statement
    actions.push_back([](TDebuggerModel& m) { m.step(); });      // one instruction
    actions.push_back([](TDebuggerModel& m) { m.stepLine(); });  // to the next line of cheap
    EXPECT_EQ(runMain(), "int:1100");
    ASSERT_GE(seen.size(), 4u);
    EXPECT_TRUE(Contains(seen[0].where, "Fixture.main at ")) << seen[0].where;
    EXPECT_TRUE(Contains(seen[0].where, ":18"));
    EXPECT_TRUE(Contains(seen[1].where, "step in Fixture.cheap at ")) << seen[1].where;
    EXPECT_TRUE(Contains(seen[1].where, ":4")) << seen[1].where;
    // Frames run innermost first: frames[0] is cheap with its argument n, frames[1] is its caller
    // main.
    ASSERT_EQ(seen[1].frames.size(), 2u) << "cheap, called from main";
    EXPECT_TRUE(HasVariable(seen[1].frames[0], "n = 100"));
    EXPECT_TRUE(Contains(seen[1].frames[1].title, "Fixture.main"));
    // One instruction later the listing starts one line further down.
    ASSERT_GE(seen[1].listing.size(), 2u);
    ASSERT_FALSE(seen[2].listing.empty());
    // The listing begins at the current instruction, so one instruction later the old second row
    // is the new first row.
    EXPECT_EQ(seen[2].listing[0], seen[1].listing[1]);
    EXPECT_TRUE(Contains(seen[3].where, ":5")) << seen[3].where;
}

TEST_F(DebuggerTest, RunUntilStopsAtTheClickedAddress) {
    makeModel();
    model->addBreakpoint(file + ":20");
    actions.push_back([](TDebuggerModel& m) {
        // Row 3 of the listing at the line-20 pause. The next pause's first row must equal that
        // row, and the break field holds "$" plus the row's first eight characters.
        m.clickListing(3);
        m.runUntil();
    });
    EXPECT_EQ(runMain(), "int:1100");
    ASSERT_GE(seen.size(), 2u);
    ASSERT_GE(seen[0].listing.size(), 4u);
    EXPECT_EQ(seen[1].listing[0], seen[0].listing[3]);
    EXPECT_EQ(model->breakField(), "$" + seen[0].listing[3].substr(0, 8));
    // A field that is no number is refused with the converter's error.
    model->breakField() = "nonsense";
    EXPECT_THROW(model->runUntil(), EVarno);
}

TEST_F(DebuggerTest, HaltEndsOnlyThePausedProcess) {
    makeModel();
    model->addBreakpoint(file + ":20");
    actions.push_back([](TDebuggerModel& m) {
        m.removeBreakpoint(0);
        m.halt();
    });
    TfObject* first = world.make(*fixture);
    TProcess* p = TProcess::Create(*first, {}, "main");
    p->Run();
    EXPECT_TRUE(p->halted());
    EXPECT_EQ(test::Printed(), "") << "halted before print";
    TProcess::Free(p);
    // The step budget is set back to kRunBudget before the second run.
    ProcessGlobals().stepBudget = kRunBudget;
    EXPECT_EQ(runMain(), "int:1100") << "another process runs on";
    EXPECT_EQ(test::Printed(), "1100\n");
}

// Without pumpOnce the model cannot wait for the user. It writes the pause text, the listing with
// ">" before the current line, and the frames' variables, then lets the run continue.
TEST_F(DebuggerTest, WithoutAWindowAPauseIsWrittenOutAndTheRunGoesOn) {
    makeModel(false);
    model->addBreakpoint(file + ":19");
    EXPECT_EQ(runMain(), "int:1100");
    ASSERT_FALSE(written.empty());
    EXPECT_TRUE(Contains(written[0], "debugger pause: breakpoint in Fixture.main at ")) << written[0];
    const auto has = [&](const std::string& line) {
        return std::find(written.begin(), written.end(), line) != written.end();
    };
    EXPECT_TRUE(std::any_of(written.begin(), written.end(),
                            [](const std::string& l) { return Contains(l, ">   19    b = dear(100);"); }));
    EXPECT_TRUE(has("    a = 100"));
    EXPECT_TRUE(has("listing:"));
    EXPECT_TRUE(has("frames:"));
}

TEST_F(DebuggerTest, AWrongBreakpointTextIsRefused) {
    makeModel();
    for (const char* text : {"Fixture.varno", "Fixture.varno:", "Fixture.varno:0", "Fixture.varno:x", ":3"}) {
        EXPECT_THROW(model->addBreakpoint(text), EVarno) << text;
    }
    EXPECT_TRUE(model->breakpoints().empty());
}

// dear loops 1000 times and cheap 100. Their instruction ratio is therefore close to 10, and the
// 0.2 tolerance leaves room for each call's fixed instructions. Once stopped, the profiler asks
// for no traps and its total stays the same over a further run.
TEST_F(DebuggerTest, TheScriptProfilerCountsTenTimesTheInstructionsForTenTimesTheWork) {
    makeModel();
    TScriptProfiler& profiler = model->scriptProfiler();
    profiler.start();
    EXPECT_EQ(runMain(), "int:1100");
    profiler.stop();
    EXPECT_EQ(ProcessGlobals().trapRequests, 0u) << "no cost once stopped";
    std::int64_t cheap = 0;
    std::int64_t dear = 0;
    std::int64_t sum = 0;
    for (const auto& row : profiler.methods()) {
        if (row.cls == "Fixture" && row.method == "cheap") cheap = row.instructions;
        if (row.cls == "Fixture" && row.method == "dear") dear = row.instructions;
        sum += row.instructions;
    }
    ASSERT_GT(cheap, 0);
    EXPECT_NEAR(static_cast<double>(dear) / static_cast<double>(cheap), 10.0, 0.2);
    // The per-method rows add up to the profiler's overall instruction count.
    EXPECT_EQ(sum, profiler.instructions());
    const std::string report = profiler.report();
    EXPECT_TRUE(Contains(report, "Fixture.dear")) << report;
    EXPECT_TRUE(Contains(report, "by class")) << report;
    EXPECT_TRUE(Contains(report, "call tree")) << report;
    // Off, it sees nothing.
    const std::int64_t before = profiler.instructions();
    runMain();
    EXPECT_EQ(profiler.instructions(), before);
}

// x and y refer to each other through their "other" member, so only a collection that finds cycles
// can reclaim them. A root process is set for the collection, then cleared and freed. A negative
// refCount is what the test takes as reclaimed.
TEST_F(DebuggerTest, TheGcButtonReclaimsACycleAndShowsTheStatistics) {
    makeModel();
    TRTTI& holder = world.defineClass("Pair", {"other"});
    TfObject* x = NewInstance(holder);
    TfObject* y = NewInstance(holder);
    SetObject(x->member(1), y);
    SetObject(y->member(1), x);
    TProcess* root = TProcess::Create(*world.make(*fixture));
    Kernel().setRootProcess(root);
    model->collectGarbage();
    Kernel().setRootProcess(nullptr);
    TProcess::Free(root);
    EXPECT_LT(x->refCount, 0);
    EXPECT_LT(y->refCount, 0);
    ASSERT_FALSE(model->objects().empty());
    // The objects view ends with a statistics line that starts with "// GC=".
    EXPECT_EQ(model->objects().back().rfind("// GC=", 0), 0u);
}

}  // namespace
}  // namespace varno
