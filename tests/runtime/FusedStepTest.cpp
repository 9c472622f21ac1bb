// A local read taken in one step with what follows (an integer constant and an operation,
// a second local or a float constant and an operation): the same values, errors and
// instruction counts as the instructions run one by one.
#include <gtest/gtest.h>

#include <string>

#include "ScriptWorld.h"
#include "runtime/Process.h"

namespace varno {
namespace {

using test::TScriptWorld;

const char* const kOperations[] = {"Add", "Sub", "Mul", "Mod", "Div", "GT", "GTE", "LT", "LTE", "EQ", "NEQ"};

// Runs `fused` (code whose locals the interpreter may take together with what follows,
// locals locals) and `plain` (the same values pushed as constants, never taken together),
// each followed by tail and returned, and once more with the JumpZero of a condition
// after tail. Both forms must give the same result and the same messages.
void ExpectFusedGivesWhatPlainGives(const std::string& fused, int locals, const std::string& plain,
                                    const std::string& tail, const std::string& where) {
    const std::string branch = " JumpZero >no; Push int:1; Ret; no: Push int:0; Ret";
    TScriptWorld world;
    TRTTI& t = world.defineClass("T");
    world.method(t, "fused", fused + tail + " Ret", 0, locals);
    world.method(t, "plain", plain + tail + " Ret");
    world.method(t, "branch", fused + tail + branch, 0, locals);
    world.method(t, "branchPlain", plain + tail + branch);
    TfObject* o = world.make(t);
    const std::string fusedResult = world.call(o, "fused");
    const std::string fusedMessages = world.messages();
    EXPECT_EQ(fusedResult, world.call(o, "plain")) << where;
    EXPECT_EQ(fusedMessages + fusedMessages, world.messages()) << where;
    EXPECT_EQ(world.call(o, "branch"), world.call(o, "branchPlain")) << where;
}

// Each operation on a local holding each value, against each integer constant (a
// division fault, a string's text, a float comparison).
TEST(FusedStep, GivesWhatTheInstructionsGiveOneByOne) {
    const char* const values[] = {"int:7", "int:-7", "int:2147483647", "int:-2147483648", "float:2.5", "null"};
    const char* const constants[] = {"3", "-3", "0", "-1", "1", "2147483647", "-2147483648"};
    for (const char* op : kOperations) {
        for (const char* value : values) {
            for (const char* c : constants) {
                const std::string tail = std::string("Push int:") + c + "; " + op + ";";
                ExpectFusedGivesWhatPlainGives(
                    std::string("LocalValPtr 0; Push ") + value + "; Subst; Pop; LocalValPtr 0; Deref; ", 1,
                    std::string("Push ") + value + "; ", tail, std::string(value) + " " + op + " " + c);
            }
        }
    }
}

// The same for a local against a second local or a float constant: every pair of values
// (integers at the wrapping edges, floats, a float product that overflows into a fault,
// a mix, and non-numbers that are never taken together) under each operation.
TEST(FusedStep, TwoLocalsOrAFloatConstantGiveWhatTheInstructionsGive) {
    const char* const values[] = {"int:7", "int:-2147483648", "int:2147483647", "float:2.5", "float:-0.0",
                                  "float:3e38", "null"};
    const char* const seconds[] = {"int:3", "int:-1", "float:0.5", "float:3e38", "float:-2.5", "null"};
    for (const char* op : kOperations) {
        for (const char* value : values) {
            for (const char* second : seconds) {
                for (const bool constant : {false, true}) {
                    if (constant && std::string(second).rfind("float:", 0) != 0) continue;  // only float constants fuse
                    const std::string setup = std::string("LocalValPtr 0; Push ") + value + "; Subst; Pop; LocalValPtr 1; Push " +
                                              second + "; Subst; Pop; LocalValPtr 0; Deref; ";
                    const std::string operand = constant ? std::string("Push ") + second + "; " : "LocalValPtr 1; Deref; ";
                    ExpectFusedGivesWhatPlainGives(setup + operand, 2,
                                                   std::string("Push ") + value + "; Push " + second + "; ",
                                                   std::string(op) + ";",
                                                   std::string(value) + " " + op + " " + second +
                                                       (constant ? " (constant)" : ""));
                }
            }
        }
    }
}

// "s = i % 7 + 1; i++" while i < 1000: 17 instructions a round (the member reference and
// the local reads are fused forms, one instruction each), with the condition and the
// remainder each taken in one step when the budget allows. After every budget the count
// is exact, and s is what the last assignment that ran (the 11th instruction) stored.
TEST(FusedStep, CountsEveryInstructionWhateverTheBudget) {
    TScriptWorld world;
    TRTTI& t = world.defineClass("T", {"s"});
    world.method(t, "loop",
                 "LocalValPtr 0; Push int:0; Subst; Pop;"
                 "top: LocalValPtr 0; Deref; Push int:1000; LT; JumpZero >end;"
                 "PushThis; SMemberValPtr 1; LocalValPtr 0; Deref; Push int:7; Mod; Push int:1; Add; Subst; Pop;"
                 "LocalValPtr 0; Push int:1; AddSubst; Pop; Jump >top;"
                 "end: Push int:0; Ret",
                 0, 1);
    TfObject* o = world.make(t);
    TProcess* p = TProcess::Create(*o, {}, "loop");
    // After the 4 instructions of i = 0, round k (from 0) runs with i = k and stores k % 7 + 1.
    const auto expected = [](std::int64_t n) -> std::int32_t {
        n = n < 4 ? 0 : n - 4;
        const std::int64_t rounds = n / 17 + (n % 17 >= 11 ? 1 : 0);
        return rounds == 0 ? 0 : static_cast<std::int32_t>((rounds - 1) % 7 + 1);
    };
    std::int64_t total = 0;
    for (std::int32_t budget = 1; budget <= 40; ++budget) {
        p->Run(budget);
        total += budget;
        ASSERT_EQ(p->slice() - p->avail(), budget);
        const TValue& s = o->member(1);
        ASSERT_EQ(s.tag == tvUnset ? 0 : s.asInt(), expected(total)) << "after " << total;
    }
    TProcess::Free(p);
}

}  // namespace
}  // namespace varno
