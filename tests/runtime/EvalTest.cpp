// Evaluation of generated text, with a stand-in compiler that reads assembly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptWorld.h"
#include "base/Text.h"
#include "runtime/Alias.h"
#include "runtime/Eval.h"
#include "runtime/Kernel.h"
#include "runtime/MultiEvaluator.h"

namespace varno {
namespace {

using test::Printed;
using test::TScriptWorld;

// Evaluates the text of its argument from inside a running process.
void NativeEval(TValue* slot, std::int32_t n, std::int32_t) {
    // The text to evaluate is taken from arg(1); in NestsInsideARunningProcess the script pushes
    // this and then the string, so the string lands there.
    TNativeCall call(slot, n);
    TProcess* outer = CurrentProcess();
    const int result = Eval(ToText(call.arg(1)));
    // Eval may run its own process, so it must hand back with the caller's process current again,
    // or the native call would resume in the wrong one.
    EXPECT_EQ(CurrentProcess(), outer);
    // The Eval result goes back to the script as an int, which is why NestsInsideARunningProcess
    // sees "int:0" for kEvalOk.
    call.setInt(result);
}

// Each test gets its own world and upcall scope; the compiler hook records into compiled every
// class it is handed, failed or not.
struct EvalTest : ::testing::Test {
    TScriptWorld world;
    test::TUpcallScope hooks;
    std::vector<std::string> compiled;  // class names the compiler was given

    EvalTest() {
        world.native(world.objectClass(), "eval", NativeEval);
        // Texts are assembly; a text starting with "!" has a syntax error.
        hooks.compiler().onSource = [this](TRTTI& cls, std::string_view text, bool report) {
            compiled.push_back(cls.Name());
            if (text.starts_with("!")) {
                if (report) ShowMessage("Syntax Error");
                // A failed compile is marked on the class and reported by returning true, which
                // Eval turns into kEvalCompileError.
                cls.SetCompileFailed(true);
                return true;
            }
            // The superclass is set before methods and members are inherited, and the code is
            // assembled against cls only once those are in place.
            cls.SetSuperClass(&world.objectClass());
            cls.InheritMethods();
            cls.InheritMembers();
            cls.SetCode(world.assemble(text, &cls));
            cls.SetCompiled(true);
            return false;
        };
    }
};

// Each Eval compiles its text into a fresh class named "eval" plus the running count, so with
// EvalCount() at n the two calls here give eval<n> and eval<n+1>; once the run ends and nothing
// refers to its instance, the class can no longer be found by name.
TEST_F(EvalTest, AssignsAGlobalAndNamesEachClassAnew) {
    const std::int32_t n = EvalCount();
    EXPECT_EQ(Eval("Push $x; Push int:1; Subst; Pop; Push float:0; Halt"), kEvalOk);
    EXPECT_EQ(ToText(world.global("$x")), "1");
    EXPECT_EQ(Eval("Push float:0; Halt"), kEvalOk);
    EXPECT_EQ(compiled, (std::vector<std::string>{"eval" + std::to_string(n), "eval" + std::to_string(n + 1)}));
    EXPECT_EQ(TAlias::Find(compiled[0]), nullptr) << "the class is gone";
}

TEST_F(EvalTest, ACompileErrorReturnsOneAndStillCounts) {
    const std::int32_t n = EvalCount();
    EXPECT_EQ(Eval("!"), kEvalCompileError);
    // A failed compile still advances the count, so the next eval class never reuses its number.
    EXPECT_EQ(EvalCount(), n + 1);
    EXPECT_EQ(world.messages(), "Syntax Error\n");
}

TEST_F(EvalTest, ARunErrorReturnsTwoAndReleasesTheStack) {
    const TValue s = world.string("held");
    Assign(world.global("$s"), s);
    EXPECT_EQ(Eval("Push $s; Deref; Push int:1; Push int:0; Div; Halt"), kEvalRunError);
    // After the division fault, the reference taken by Push $s and Deref must have been released:
    // only the world's and $s's remain.
    EXPECT_EQ(AsObject(s)->refCount, 2) << "the world and $s";
    EXPECT_NE(world.messages().find(Utf8ToSjis("ゼロによる除算")), std::string::npos);
}

TEST_F(EvalTest, RunsToCompletionAcrossSuspensionsAndBudgets) {
    // Cleared first so that the last check shows Eval left the caller's flag as it found it.
    ProcessGlobals().preempted = false;
    // Counts $n to 100000 (500000 instructions), suspending once on the way.
    EXPECT_EQ(Eval("PushThis; NativeCall 0 fn:classes.lang.Object.suspend; Pop;"
                   "top: Push $n; Push int:1; AddSubst; Deref; Push int:100000; LT; JumpZero >end; Jump >top;"
                   "end: Push float:0; Halt"),
              kEvalOk);
    // Reaching 100000 shows Eval resumed the process after the suspend and kept giving it budgets
    // until Halt.
    EXPECT_EQ(ToText(world.global("$n")), "100000");
    EXPECT_FALSE(ProcessGlobals().preempted) << "the caller's flag is kept";
}

TEST_F(EvalTest, AnInstanceStoredAwayKeepsItsClass) {
    ASSERT_EQ(Eval("Push $keep; PushThis; Subst; Pop; Push float:0; Halt"), kEvalOk);
    const std::string name = compiled.back();
    ASSERT_NE(TAlias::Find(name), nullptr) << "kept while $keep refers to its instance";
    // The instance's text starts with its class name followed by "@".
    EXPECT_EQ(ToText(world.global("$keep")).rfind(name + "@", 0), 0u);
    SetNull(world.global("$keep"));
    // Another Eval runs after $keep is cleared, so the class is released no later than that.
    Eval("Push float:0; Halt");
    EXPECT_EQ(TAlias::Find(name), nullptr) << "freed once nothing refers to it";
}

TEST_F(EvalTest, NestsInsideARunningProcess) {
    TRTTI& t = world.defineClass("T");
    world.method(t, "main",
                 "PushThis; PushString \"Push $y; Push int:2; Subst; Pop; Push float:0; Halt\";"
                 "NativeCall 1 fn:classes.lang.Object.eval; Ret");
    EXPECT_EQ(world.call(world.make(t), "main"), "int:0");
    EXPECT_EQ(ToText(world.global("$y")), "2");
}

TEST_F(EvalTest, WithoutACompilerNothingRuns) {
    // With no compiler hook installed, Eval reports a compile error instead of running anything.
    hooks.removeCompiler();
    EXPECT_EQ(Eval("Push float:0; Halt"), kEvalCompileError);
}

TEST(MultiEvaluator, StatementsAreFollowedByNumberedCheckpoints) {
    TMultiEvaluator program;
    program.Add("a=1;");
    program.Add("b=2;");
    // The first item is a fixed header; each added statement is followed by CRLF and a checkpoint
    // numbered from 1, and Text joins the items with CRLF after each.
    EXPECT_EQ(program.Items(), (std::vector<std::string>{"extends Object; $_exec_checkPoint=-1;",
                                                         "a=1;\r\n$_exec_checkPoint=1;",
                                                         "b=2;\r\n$_exec_checkPoint=2;"}));
    EXPECT_EQ(program.Text(),
              "extends Object; $_exec_checkPoint=-1;\r\na=1;\r\n$_exec_checkPoint=1;\r\nb=2;\r\n$_exec_checkPoint=2;\r\n");
}

}  // namespace
}  // namespace varno
