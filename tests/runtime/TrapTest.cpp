// The trap: stop and step requests, breakpoints, profiler samples, and exact instruction counts.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "ScriptWorld.h"
#include "TestDebugger.h"
#include "runtime/Kernel.h"
#include "runtime/Trap.h"

namespace varno {
namespace {

using test::TScriptWorld;
using test::TTestDebugger;

// What a native saw of the counters when it asked for a trap.
struct TSeen {
    // -1 until a native records them; outerAvailAfter is set only when the current run is nested
    // in another.
    std::int32_t availBefore = -1;
    std::int32_t availAfter = -1;
    std::int32_t outerAvailAfter = -1;  // the process whose run the current one nests in
};
// Written by the natives and read by the tests; each TrapTest resets it in its constructor.
TSeen g_seen;
// The request poke() makes; RunUnder sets it for its pressure and puts it back to None afterwards.
TTrapRequest g_pokeMask = TTrapRequest::None;

void RequestFromNative(TTrapRequest mask) {
    // Reading avail on both sides of RequestTrap shows the request's effect on the counter: above
    // 0 before, 0 after.
    g_seen.availBefore = CurrentProcess()->avail();
    RequestTrap(mask);
    g_seen.availAfter = CurrentProcess()->avail();
    // outerRun links a nested run to the process it runs inside; its avail shows whether the whole
    // chain was armed.
    if (const TProcess* outer = CurrentProcess()->outerRun()) g_seen.outerAvailAfter = outer->avail();
}
void NativeStop(TValue*, std::int32_t, std::int32_t) { RequestFromNative(TTrapRequest::Stop); }
void NativeStep(TValue*, std::int32_t, std::int32_t) { RequestFromNative(TTrapRequest::Step); }
void NativeSample(TValue*, std::int32_t, std::int32_t) { RequestFromNative(TTrapRequest::ProfileSample); }
// poke(): requests g_pokeMask, or does nothing at all when it is None.
void NativePoke(TValue*, std::int32_t, std::int32_t) {
    // With None the trap is never touched, which makes TPressure::None a run free of any request.
    if (g_pokeMask != TTrapRequest::None) RequestTrap(g_pokeMask);
}

// One pause as the debugger saw it.
struct TPause {
    // Filled by record from the process and ProcessGlobals while the pause is underway.
    TPauseReason reason;
    std::int32_t executed;  // instructions of the slice executed so far
    std::uint32_t opcode;   // the instruction paused before
    std::string function;   // the function paused in; "" for class code
    bool stopped;           // the stopped flag during the pause
};

// Serves pauses and samples alike; class code has no current function and gives the empty name.
std::string FunctionOf(const TProcess& p) {
    return p.currentFunction() != nullptr ? p.currentFunction()->NameText() : std::string();
}

// Member order matters: world before T is defined, T before o is made, and the debugger installs
// itself after the world has reset the trap; in reverse, it uninstalls before the world's
// destructor runs.
struct TrapTest : ::testing::Test {
    TScriptWorld world;
    TRTTI& t = world.defineClass("T", {"a", "b"});
    TfObject* o = world.make(t);
    TTestDebugger debugger;
    std::vector<TPause> pauses;
    std::vector<std::string> samples;

    TrapTest() {
        g_seen = {};
        g_pokeMask = TTrapRequest::None;
        // Registered on T, so scripts reach them as fn:T.stop and the like.
        world.native(t, "stop", NativeStop);
        world.native(t, "step", NativeStep);
        world.native(t, "sample", NativeSample);
        world.native(t, "poke", NativePoke);
        debugger.onPause = [this](TProcess& p, TPauseReason reason) { record(p, reason); };
        debugger.onSample = [this](TProcess& p) { samples.push_back(FunctionOf(p)); };
    }

    void record(TProcess& p, TPauseReason reason) {
        // executed is slice minus avail, the steps of the current slice used so far; pc points at
        // the instruction about to run.
        pauses.push_back({reason, p.slice() - p.avail(), *p.pc(), FunctionOf(p), ProcessGlobals().stopped});
    }
};

TEST_F(TrapTest, AStopFromANativeZeroesTheCounterAndPausesAtTheNextInstruction) {
    // Seven instructions: Push, Pop, PushThis, NativeCall before the pause, then Pop, Push, Ret
    // after it.
    world.method(t, "run", "Push int:1; Pop; PushThis; NativeCall 0 fn:T.stop; Pop; Push int:4; Ret");
    TProcess* p = TProcess::Create(*o, {}, "run");
    p->Run();
    EXPECT_GT(g_seen.availBefore, 0);
    EXPECT_EQ(g_seen.availAfter, 0) << "the request zeroes the running process's counter";
    ASSERT_EQ(pauses.size(), 1u);
    EXPECT_EQ(pauses[0].reason, TPauseReason::Stop);
    EXPECT_EQ(pauses[0].executed, 4) << "Push, Pop, PushThis, NativeCall";
    EXPECT_EQ(pauses[0].opcode, static_cast<std::uint32_t>(Op_Pop));
    EXPECT_TRUE(pauses[0].stopped);
    // The stopped flag holds only while the pause lasts.
    EXPECT_FALSE(ProcessGlobals().stopped);
    EXPECT_TRUE(p->halted());
    // 4 before the pause plus 3 after it: the zeroed counter neither loses the remaining steps nor
    // counts any twice.
    EXPECT_EQ(p->slice(), 7) << "every instruction counted once";
    EXPECT_EQ(TScriptWorld::Describe(*p->result()), "int:4");
    EXPECT_EQ(ProcessGlobals().trapRequests, 0u) << "a stop is served once";
    TProcess::Free(p);
}

TEST_F(TrapTest, AStopRequestedBetweenRunsPausesBeforeTheFirstInstruction) {
    world.method(t, "run", "Push int:1; Pop; Push int:4; Ret");
    // Requested while no process runs, so it waits and is served before the first instruction of
    // the next run, with 0 executed.
    RequestTrap(TTrapRequest::Stop);
    EXPECT_EQ(world.call(o, "run"), "int:4");
    ASSERT_EQ(pauses.size(), 1u);
    EXPECT_EQ(pauses[0].executed, 0);
    EXPECT_EQ(pauses[0].opcode, static_cast<std::uint32_t>(Op_Push));
}

TEST_F(TrapTest, AStepLetsExactlyOneInstructionRunThenPauses) {
    // From a native: the instruction after the call runs, then the pause.
    world.method(t, "run", "PushThis; NativeCall 0 fn:T.step; Pop; Push int:2; Pop; Push int:4; Ret");
    EXPECT_EQ(world.call(o, "run"), "int:4");
    ASSERT_EQ(pauses.size(), 1u);
    EXPECT_EQ(pauses[0].reason, TPauseReason::Step);
    // PushThis, NativeCall and the Pop after the call make 3; the pause comes before the next
    // Push.
    EXPECT_EQ(pauses[0].executed, 3);
    EXPECT_EQ(pauses[0].opcode, static_cast<std::uint32_t>(Op_Push));

    // From a pause: one instruction at a time, into a called function and out of it.
    pauses.clear();
    world.method(t, "callee", "Push int:9; Ret");
    // The stop pauses after PushThis and NativeCall, at executed 2.
    world.method(t, "run", "PushThis; NativeCall 0 fn:T.stop; Pop; PushThis; DCall 0 #callee 0; Ret");
    debugger.onPause = [this](TProcess& p, TPauseReason reason) {
        record(p, reason);
        // Stops asking after the sixth pause, so the rest runs to its end.
        if (pauses.size() < 6) RequestTrap(TTrapRequest::Step);
    };
    EXPECT_EQ(world.call(o, "run"), "int:9");
    // One step per pause: Pop, PushThis, DCall into callee, its Push, its Ret back into run;
    // executed counts on across the call, since all of it is one slice.
    const std::vector<std::pair<std::int32_t, std::string>> expected = {
        {2, "run"}, {3, "run"}, {4, "run"}, {5, "callee"}, {6, "callee"}, {7, "run"}};
    ASSERT_EQ(pauses.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(pauses[i].reason, i == 0 ? TPauseReason::Stop : TPauseReason::Step) << i;
        EXPECT_EQ(pauses[i].executed, expected[i].first) << i;
        EXPECT_EQ(pauses[i].function, expected[i].second) << i;
    }
    EXPECT_EQ(pauses[5].opcode, static_cast<std::uint32_t>(Op_Ret)) << "back in run after the callee's Ret";
}

// a += 1 three times, the statement at source offset 20; then the statement at 30.
constexpr const char* kPointLoop =
    "LocalValPtr 0; Push int:0; Subst; Pop;"
    "top: LocalValPtr 0; Deref; Push int:3; LT; JumpZero >end;"
    ".point 20; PushThis; SMemberValPtr 1; Push int:1; AddSubst; Pop;"
    "LocalValPtr 0; Push int:1; AddSubst; Pop; Jump >top;"
    ".point 30; end: Push int:7; Ret";

TEST_F(TrapTest, ABreakpointPausesAtItsSourcePointOncePerArrival) {
    // One local, the loop counter; member 1 (a) is what the statement at point 20 increments.
    world.method(t, "run", kPointLoop, 0, 1);
    o->member(1) = TValue::Int(0);
    SetBreakpoint({"t", 20});        // by class name, in any case
    SetBreakpoint({"T.varno", 30});  // by source file
    SetBreakpoint({"T.varno", 30});  // a set: setting it again keeps one
    ASSERT_EQ(ProcessGlobals().breakpoints.size(), 2u);
    std::vector<std::int32_t> memberAtPause;
    debugger.onPause = [&](TProcess& p, TPauseReason reason) {
        record(p, reason);
        memberAtPause.push_back(o->member(1).asInt());
    };

    // The first slice ends just before the first arrival; resuming there is no new arrival.
    TProcess* p = TProcess::Create(*o, {}, "run");
    // After this slice exactly one pause has been seen; the later runs add the rest, and resuming
    // at the same point must not add a second.
    p->Run(8);
    EXPECT_EQ(pauses.size(), 1u);
    while (!p->halted()) p->Run();
    EXPECT_EQ(TScriptWorld::Describe(*p->result()), "int:7");
    TProcess::Free(p);

    // Three pauses at point 20, one per pass, and one at point 30.
    ASSERT_EQ(pauses.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(pauses[i].reason, TPauseReason::Breakpoint) << i;
    EXPECT_EQ(memberAtPause, (std::vector<std::int32_t>{0, 1, 2, 3})) << "before each statement runs";
    EXPECT_EQ(pauses[0].opcode, static_cast<std::uint32_t>(Op_PushThis_SMemberValPtr)) << "the fused first instruction";
    // Point 30 begins with Push int:7 at the label end.
    EXPECT_EQ(pauses[3].opcode, static_cast<std::uint32_t>(Op_Push));

    // Without breakpoints nothing pauses, and the trap is disarmed.
    ClearBreakpoint({"t", 20});
    // While one breakpoint remains the trap stays armed; clearing the last one disarms it.
    EXPECT_NE(ProcessGlobals().trapRequests, 0u);
    ClearBreakpoint({"T.varno", 30});
    EXPECT_EQ(ProcessGlobals().trapRequests, 0u);
    pauses.clear();
    EXPECT_EQ(world.call(o, "run"), "int:7");
    EXPECT_TRUE(pauses.empty());
}

TEST_F(TrapTest, AProfilerSampleReachesTheDebuggerWithoutAPause) {
    world.method(t, "run", "PushThis; NativeCall 0 fn:T.sample; Pop; Push int:4; Ret");
    EXPECT_EQ(world.call(o, "run"), "int:4");
    // The sample calls onSample with the function it was taken in and counts as no pause.
    EXPECT_EQ(samples, (std::vector<std::string>{"run"}));
    EXPECT_TRUE(pauses.empty());

    // The headless debugger counts samples per function.
    ProcessGlobals().debugger = nullptr;
    world.method(t, "other", "PushThis; NativeCall 0 fn:T.sample; Pop; Push int:1; Ret");
    // run twice and other once give T.run 2 and T.other 1; the first sample went to the test
    // debugger and is not in this map.
    world.call(o, "run");
    world.call(o, "other");
    world.call(o, "run");
    EXPECT_EQ(ProcessGlobals().headlessDebugger.samples(),
              (std::map<std::string, std::int64_t>{{"T.other", 1}, {"T.run", 2}}));
}

TEST_F(TrapTest, AStopInANestedRunPausesTheInnerProcessAndTheOuterCountsStayExact) {
    world.method(t, "inner", "PushThis; NativeCall 0 fn:T.stop; Pop; Push int:1; Ret");
    // run calls exec(this, "inner"), so inner runs as a nested process inside run's NativeCall.
    world.method(t, "run",
                 "PushThis; PushThis; PushString \"inner\"; NativeCall 2 fn:classes.lang.Object.exec; Pop;"
                 "Push int:3; Ret");
    TProcess* p = TProcess::Create(*o, {}, "run");
    p->Run();
    EXPECT_EQ(g_seen.outerAvailAfter, 0) << "the whole chain of running processes is armed";
    ASSERT_EQ(pauses.size(), 1u);
    EXPECT_EQ(pauses[0].function, "inner");
    // PushThis and NativeCall in inner.
    EXPECT_EQ(pauses[0].executed, 2);
    EXPECT_TRUE(p->halted());
    // run's own seven (PushThis, PushThis, PushString, NativeCall, Pop, Push, Ret); the inner
    // process's steps are not counted here.
    EXPECT_EQ(p->slice(), 7);
    TProcess::Free(p);
}

TEST_F(TrapTest, APauseMayHaltOrKillTheProcess) {
    // The string is the argument and is copied into local 0, so its reference count shows whether
    // halting or killing the process released both uses.
    const TValue s = world.string("held");
    world.method(t, "run",
                 "LocalValPtr 0; ArgValPtr 0; Deref; Subst; Pop; PushThis; NativeCall 0 fn:T.stop; Pop; Push int:4; Ret",
                 1, 1);
    for (const bool kill : {false, true}) {
        debugger.onPause = [&](TProcess& p, TPauseReason) {
            if (kill) p.Kill();
            else p.Halt();
        };
        TProcess* p = TProcess::Create(*o, std::span<const TValue>(&s, 1), "run");
        p->Run();
        EXPECT_TRUE(p->halted()) << kill;
        EXPECT_EQ(p->killed(), kill);
        // LocalValPtr, the fused ArgValPtr and Deref, Subst, Pop, PushThis and NativeCall make 6.
        EXPECT_EQ(p->slice(), 6) << "the instructions before the pause (the argument read is one fused step)";
        // Ret never ran, so neither a halted nor a killed process has a result.
        EXPECT_EQ(p->result(), nullptr);
        p->Run();  // never runs again
        EXPECT_EQ(p->slice(), 6);
        TProcess::Free(p);
        // Only the world's own reference is left once the process is freed.
        EXPECT_EQ(AsObject(s)->refCount, 1) << kill;
    }
}

TEST_F(TrapTest, TheHeadlessPauseWritesTheStackAndTheLocalsAndGoesOn) {
    // The headless debugger handles the stop: it writes to stderr and lets the run continue.
    ProcessGlobals().debugger = nullptr;
    world.method(t, "run", "LocalValPtr 0; Push int:5; Subst; Pop; PushThis; NativeCall 0 fn:T.stop; Pop; Push int:4; Ret",
                 0, 1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(world.call(o, "run"), "int:4");
    const std::string text = ::testing::internal::GetCapturedStderr();
    // rfind from position 0 checks that the text starts with this line.
    EXPECT_EQ(text.rfind("debugger pause: no debugger window (headless); running on\n", 0), 0u) << text;
    EXPECT_NE(text.find("reason: stop; in T.run"), std::string::npos) << text;
    EXPECT_NE(text.find("stacks\n"), std::string::npos) << text;
    EXPECT_NE(text.find("args/this 0\n"), std::string::npos) << text;
    // The local set to 5 before the stop appears under its generated name l0.
    EXPECT_NE(text.find("locals:\nl0 = 5\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace varno

namespace varno {
namespace {

using test::TScriptWorld;
using test::TTestDebugger;

// Scripts whose instruction counts must not depend on the trap. Each calls poke() on its
// way, runs "run" on T (a = 1) with two locals, and may suspend.
struct TCountCase {
    const char* name;
    const char* code;
};

// Each case loops through point 10 and calls poke() on every pass; the calls case, for example,
// doubles local 0 from 1 through twice until it reaches 8192.
const TCountCase kCountCases[] = {
    {"fused increment and compare-and-jump",
     "top: .point 10; LocalValPtr 0; Push int:1; AddSubst; Pop; PushThis; NativeCall 0 fn:T.poke; Pop;"
     "LocalValPtr 0; Deref; Push int:40; LT; JumpZero >end; Jump >top;"
     "end: LocalValPtr 0; Deref; Ret"},
    {"member assignments",
     "top: .point 10; PushThis; SMemberValPtr 1; PushThis; SMemberValPtr 1; Deref; Push int:2; Add; Subst; Pop;"
     "LocalValPtr 1; PushThis; DMemberValPtr #a 0; Deref; Subst; Pop; PushThis; NativeCall 0 fn:T.poke; Pop;"
     "PushThis; SMemberValPtr 1; Deref; Push int:60; GT; JumpZero >top;"
     "LocalValPtr 1; Deref; Ret"},
    {"calls and returns",
     "LocalValPtr 0; Push int:1; Subst; Pop;"
     "top: .point 10; LocalValPtr 0; PushThis; LocalValPtr 0; Deref; DCall 1 #twice 0; Subst; Pop;"
     "PushThis; NativeCall 0 fn:T.poke; Pop;"
     "LocalValPtr 0; Deref; Push int:5000; LT; JumpZero >end; Jump >top;"
     "end: LocalValPtr 0; Deref; Ret"},
    {"strings and suspensions",
     "LocalValPtr 0; PushString \"x\"; Subst; Pop;"
     "top: .point 10; LocalValPtr 0; LocalValPtr 0; Deref; PushString \"y\"; Add; Subst; Pop;"
     "PushThis; NativeCall 0 fn:T.poke; Pop; LocalValPtr 1; Push int:1; AddSubst; Pop;"
     "LocalValPtr 1; Deref; Push int:3; EQ; JumpZero >skip;"
     "PushThis; NativeCall 0 fn:classes.lang.Object.suspend; Pop;"
     "skip: LocalValPtr 1; Deref; Push int:6; LT; JumpZero >end; Jump >top;"
     "end: LocalValPtr 0; Deref; Ret"},
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const TCountCase& c, std::ostream* os) { *os << c.name; }

// How the trap is kept busy while a case runs.
enum class TPressure {
    None,           // the reference: no request at all
    // In these three, poke() asks for a stop, a step or a sample on every pass.
    StopFromNative,
    StepFromNative,
    SampleFromNative,
    StepThroughout,     // every pause asks for the next step: a pause at every instruction
    BreakpointElsewhere,  // armed at every instruction, never pausing
    // A breakpoint at T's point 10, reached on every pass.
    BreakpointInTheLoop,
};

// The record of one whole process run; equality leaves out pauses and samples, which differ by
// pressure.
struct TRunLog {
    std::vector<std::int32_t> executed;  // per run
    // One entry per Run: whether the process was suspended at its end.
    std::vector<bool> suspended;
    std::string result;
    int pauses = 0;
    int samples = 0;
    bool operator==(const TRunLog& o) const {
        return executed == o.executed && suspended == o.suspended && result == o.result;
    }
};

TRunLog RunUnder(TfObject* o, std::int32_t budget, TPressure pressure) {
    // Installed for this call only and removed on return.
    TTestDebugger debugger;
    TRunLog log;
    debugger.onPause = [&](TProcess&, TPauseReason) {
        ++log.pauses;
        // Re-arms a step at every pause, so the process pauses before each instruction.
        if (pressure == TPressure::StepThroughout) RequestTrap(TTrapRequest::Step);
    };
    debugger.onSample = [&](TProcess&) { ++log.samples; };
    g_pokeMask = pressure == TPressure::StopFromNative     ? TTrapRequest::Stop
                 : pressure == TPressure::StepFromNative   ? TTrapRequest::Step
                 : pressure == TPressure::SampleFromNative ? TTrapRequest::ProfileSample
                                                           : TTrapRequest::None;
    // The first step is requested before the process exists, so it pauses before the first
    // instruction.
    if (pressure == TPressure::StepThroughout) RequestTrap(TTrapRequest::Step);
    if (pressure == TPressure::BreakpointElsewhere) SetBreakpoint({"Nowhere", 10});
    if (pressure == TPressure::BreakpointInTheLoop) SetBreakpoint({"T", 10});

    // Sets a back to 1, since the same object serves every run of a budget.
    o->member(1) = TValue::Int(1);
    TProcess* p = TProcess::Create(*o, {}, "run");
    // At most 200000 slices, enough even at budget 1.
    for (int guard = 0; !p->halted() && guard < 200000; ++guard) {
        p->Run(budget);
        log.executed.push_back(p->slice() - p->avail());
        log.suspended.push_back(p->suspended());
    }
    log.result = p->result() != nullptr ? TScriptWorld::Describe(*p->result()) : "none";
    TProcess::Free(p);
    // Clears breakpoints and pending requests, so the next run begins unarmed.
    test::ResetTrap(ProcessGlobals());
    g_pokeMask = TTrapRequest::None;
    return log;
}

struct TrapCountTest : ::testing::TestWithParam<TCountCase> {};

TEST_P(TrapCountTest, RequestsNeverChangeHowManyInstructionsARunExecutes) {
    TScriptWorld world;
    TRTTI& t = world.defineClass("T", {"a", "b"});
    world.native(t, "poke", NativePoke);
    // twice(x) returns x * 2, used by the calls case.
    world.method(t, "twice", "ArgValPtr 0; Deref; Push int:2; Mul; Ret", 1);
    world.method(t, "run", GetParam().code, 0, 2);
    TfObject* o = world.make(t);

    // Small budgets end slices at many different places, including next to poke() and fused steps;
    // the full budget runs each slice as far as it can.
    for (const std::int32_t budget : {1, 2, 3, 5, 8, 13, kRunBudget}) {
        const TRunLog reference = RunUnder(o, budget, TPressure::None);
        ASSERT_FALSE(reference.executed.empty());
        for (const TPressure pressure :
             {TPressure::StopFromNative, TPressure::StepFromNative, TPressure::SampleFromNative,
              TPressure::StepThroughout, TPressure::BreakpointElsewhere, TPressure::BreakpointInTheLoop}) {
            const TRunLog log = RunUnder(o, budget, pressure);
            const int how = static_cast<int>(pressure);
            EXPECT_TRUE(log == reference) << "budget " << budget << ", pressure " << how << ": "
                                          << log.executed.size() << " runs against " << reference.executed.size()
                                          << ", result " << log.result << " against " << reference.result;
            // Samples never pause, and a breakpoint in a class that does not exist never matches;
            // every other pressure pauses at least once.
            const bool pausing = pressure != TPressure::SampleFromNative && pressure != TPressure::BreakpointElsewhere;
            EXPECT_EQ(log.pauses > 0, pausing) << "budget " << budget << ", pressure " << how;
            EXPECT_EQ(log.samples > 0, pressure == TPressure::SampleFromNative) << how;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, TrapCountTest, ::testing::ValuesIn(kCountCases),
                         [](const ::testing::TestParamInfo<TCountCase>& info) {
                             std::string name;
                             // Every character that is not a letter or digit becomes _, so "calls
                             // and returns" gives calls_and_returns.
                             for (const char* s = info.param.name; *s != '\0'; ++s) {
                                 // The cast to unsigned char keeps isalnum defined for bytes above
                                 // 127.
                                 name += std::isalnum(static_cast<unsigned char>(*s)) ? *s : '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace varno
