// The root class's host natives (keys, output, globals, reflection) and the Process natives.
#include <gtest/gtest.h>

#include <algorithm>

#include "NativesFixture.h"
#include "TestDebugger.h"
#include "runtime/Clock.h"
#include "runtime/Kernel.h"
#include "runtime/Resource.h"
#include "runtime/input/Keyboard.h"

namespace varno {
namespace {

using test::NativesOf;
using test::RoutineOf;

// Setup and teardown reset the shared keyboard, so pressed keys and hooks do not leak between
// tests. Teardown also clears the kernel's host and collection, which some tests set. frame()
// calls getkey with no argument; the tests use that call as the per-frame poll that advances hold
// counts.
class NativesObjectTest : public test::TNativesTest {
protected:
    NativesObjectTest() { Keyboard().restoreDefaults(); }
    ~NativesObjectTest() override {
        Keyboard().restoreDefaults();
        Kernel().setHost({});
        Kernel().setCollection(nullptr);
    }
    std::string object(std::string_view name, std::initializer_list<TValue> args = {}) {
        return describe(RoutineOf(NativesOf("classes.lang.Object"), name), self(), args);
    }
    std::string getkey(int code) { return object("getkey", {TValue::Int(code)}); }
    void frame() { object("getkey"); }
};

// A held key's count rises by one on the first getkey for that key in a frame, and later asks in
// the same frame see the same number. Key 37 is asked about in neither of two frames, yet its
// count rises only from 2 to 3.
TEST_F(NativesObjectTest, HeldCountsGrowOnePerFrame) {
    TFakeKeyboard& keys = Keyboard().fake();
    keys.press(37);
    frame();
    EXPECT_EQ(getkey(37), "int:1");
    EXPECT_EQ(getkey(37), "int:1");  // polled once per frame
    frame();
    EXPECT_EQ(getkey(37), "int:2");
    frame();
    frame();
    EXPECT_EQ(getkey(37), "int:3");  // frames without a poll do not count
    keys.release(37);
    EXPECT_EQ(getkey(37), "int:3");  // not asked again this frame
    frame();
    EXPECT_EQ(getkey(37), "int:0");
    // Codes outside 0 .. 255 read key 0; the code is the integer part of the value.
    keys.press(0);
    EXPECT_EQ(getkey(300), "int:1");
    EXPECT_EQ(object("getkey", {TValue::Float(-3.5f)}), "int:1");
    keys.press(38);
    // 38.9 truncates to 38, which was just pressed, so it reads 1.
    EXPECT_EQ(object("getkey", {TValue::Float(38.9f)}), "int:1");
}

// With the window inactive and disableWhenInactive true, a held key reads 0. Turning that option
// off lets the count through even while inactive.
TEST_F(NativesObjectTest, InactiveWindowsAndDesignMode) {
    TKeyboard& keyboard = Keyboard();
    keyboard.fake().press(32);
    bool active = false;
    bool disable = true;
    keyboard.windowActive = [&] { return active; };
    keyboard.disableWhenInactive = [&] { return disable; };
    EXPECT_EQ(getkey(32), "int:0");
    disable = false;
    EXPECT_EQ(getkey(32), "int:1");
    active = true;
    // In design mode every poll asks, so the count grows per call.
    keyboard.designMode = [] { return true; };
    EXPECT_EQ(getkey(32), "int:2");
    EXPECT_EQ(getkey(32), "int:3");
    int cleared = 0;
    keyboard.clearJoystickPolls = [&] { ++cleared; };
    frame();
    // The no-argument poll calls clearJoystickPolls exactly once.
    EXPECT_EQ(cleared, 1);
}

// Standard output gets the Shift-JIS bytes converted and a newline after each line. The debugger
// console gets the original bytes with no separator. A float prints with fifteen significant
// digits, so 0.1f shows its stored binary value.
TEST_F(NativesObjectTest, PrintWritesTheLineToStandardOutputAndTheConsole) {
    test::TTestDebugger debugger;
    std::string& console = debugger.console;
    testing::internal::CaptureStdout();
    object("print", {world.string("\x82\xa0 and 0.1")});
    object("print", {TValue::Float(0.1f)});
    object("print");  // no argument: nothing
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\xe3\x81\x82 and 0.1\n0.100000001490116\n");
    EXPECT_EQ(console, "\x82\xa0 and 0.10.100000001490116");
}

// getTime drops the fraction and keeps the low 32 bits of the millisecond count as a signed int.
// 2^32 + 3000 wraps to 3000, and 2^31 reads as the most negative int.
TEST_F(NativesObjectTest, GetTimeCountsMillisecondsIn32Bits) {
    TFakeClock clock;
    THost host;
    host.clock = &clock;
    Kernel().setHost(host);
    clock.set(5000.7);
    EXPECT_EQ(object("getTime"), "int:5000");
    clock.set(4294967296.0 + 3000.0);
    EXPECT_EQ(object("getTime"), "int:3000");
    clock.set(2147483648.0);
    EXPECT_EQ(object("getTime"), "int:-2147483648");
}

// Only names beginning with "$" are globals: getGlobal of another name gives 0, and setGlobal
// ignores it.
TEST_F(NativesObjectTest, GlobalsByName) {
    object("setGlobal", {world.string("$score"), TValue::Int(12)});
    EXPECT_EQ(ToText(world.global("$score")), "12");
    EXPECT_EQ(object("getGlobal", {world.string("$score")}), "int:12");
    EXPECT_EQ(object("getGlobal", {world.string("score")}), "int:0");  // not a "$" name
    object("setGlobal", {world.string("score"), TValue::Int(1)});     // ignored
    // "$SCORE" finds the value stored under "$score", so the name lookup ignores case.
    EXPECT_EQ(object("getGlobal", {world.string("$SCORE")}), "int:12");
}

TEST_F(NativesObjectTest, Reflection) {
    TRTTI& base = world.defineClass("Base", {"a", "b"});
    TRTTI& derived = world.defineClass("Derived", {"c"}, &base);
    TfObject* o = world.make(derived);
    const TValue v = TValue::Object(o->id());
    const auto on = [&](std::string_view name, std::initializer_list<TValue> args = {}) {
        return describe(RoutineOf(NativesOf("classes.lang.Object"), name), v, args);
    };
    EXPECT_EQ(on("_getClassName"), "obj:Derived");
    EXPECT_EQ(on("_getParentClassName"), "obj:Base");
    // For the fixture's own receiver the parent class name is empty text.
    EXPECT_EQ(object("_getParentClassName"), "obj:");
    EXPECT_EQ(on("native_is", {TValue::Native(base.ref())}), "int:1");
    EXPECT_EQ(on("native_is", {TValue::Native(world.arrayClass().ref())}), "int:0");
    EXPECT_EQ(on("native_is", {TValue::Int(1)}), "int:0");
    // Members: _generator (from the root), a, b, c.
    EXPECT_EQ(on("_n_getValueCount"), "int:4");
    EXPECT_EQ(on("_n_getValueName", {TValue::Int(3)}), "obj:c");
    // "B" finds member b at index 2, another case-insensitive lookup; a name that matches nothing
    // gives -1.
    EXPECT_EQ(on("_n_getValueIndex", {world.string("B")}), "int:2");
    EXPECT_EQ(on("_n_getValueIndex", {world.string("nothing at all")}), "int:-1");
    on("_n_setValueByIndex", {TValue::Int(2), world.string("x")});
    EXPECT_EQ(on("_n_getValueByIndex", {TValue::Int(2)}), "obj:x");
    // Index 4 is one past the last member. Reading there, or writing at -1, raises an error rather
    // than giving a default.
    EXPECT_THROW(on("_n_getValueByIndex", {TValue::Int(4)}), ERuntimeError);
    EXPECT_THROW(on("_n_setValueByIndex", {TValue::Int(-1), TValue::Int(0)}), ERuntimeError);
    on("_n_clearAllValues");
    // After _n_clearAllValues, every member reads as int 0.
    EXPECT_EQ(on("_n_getValueByIndex", {TValue::Int(2)}), "int:0");
    // Identities and counts.
    EXPECT_EQ(on("_n_objhandle", {v}), "int:" + std::to_string(o->id()));
    EXPECT_EQ(on("_n_objhandle", {TValue::Int(5)}), "int:0");
    const std::int32_t count = o->refCount;
    EXPECT_EQ(object("_n_refcount", {v}), "int:" + std::to_string(count + 1));  // the argument holds one
    EXPECT_EQ(on("_n_refcount", {TValue::Int(5)}), "int:0");
    // TObject turns an object's id into a native handle whose payload is that id.
    const TValue handle =
        call(RoutineOf(NativesOf("classes.lang.Object"), "TObject"), v, {TValue::Int(static_cast<std::int32_t>(o->id()))});
    EXPECT_EQ(handle.tag, tvNative);
    EXPECT_EQ(handle.payload, o->id());
    // _n_errorValue gives error 0, which Describe writes as "Error #0".
    EXPECT_EQ(object("_n_errorValue"), "error:Error #0");
}

// _newInstance makes an object of the named class holding exactly one reference. Member 1 keeps
// its initial value because no constructor runs. An unknown class name gives int 0.
TEST_F(NativesObjectTest, NewInstanceRunsNoConstructor) {
    world.defineClass("Thing", {"a"});
    const TValue made =
        call(RoutineOf(NativesOf("classes.lang.Object"), "_newInstance"), self(), {world.string("Thing")});
    ASSERT_EQ(made.tag, tvObject);
    EXPECT_EQ(AsObject(made)->rtti()->Name(), "Thing");
    EXPECT_EQ(ToText(AsObject(made)->member(1)), "Variablea");
    EXPECT_EQ(AsObject(made)->refCount, 1);
    EXPECT_EQ(object("_newInstance", {world.string("NoSuchClass")}), "int:0");
}

// A collector that records what it is handed.
class TRecordingCollector : public ICollector {
public:
    // Only marked values are recorded, as their text. Object marks and sweeps are ignored, and
    // checkMode is off.
    void markValue(TValue& v) override { marked.push_back(ToText(v)); }
    void markObject(TfObject&) override {}
    void sweepObject(TfObject&) override {}
    bool checkMode() const override { return false; }
    std::vector<std::string> marked;
};

// native_gc_mark forwards its argument only to the collection in progress. Once the kernel has
// one, the string reaches markValue exactly once.
TEST_F(NativesObjectTest, GcMarkReachesTheCollectionInProgress) {
    TRecordingCollector collector;
    object("native_gc_mark", {TValue::Int(4)});  // no collection: nothing
    Kernel().setCollection(&collector);
    object("native_gc_mark", {world.string("kept")});
    EXPECT_EQ(collector.marked, std::vector<std::string>{"kept"});
}

// Processes: T has count(), which adds one to $n, suspends, adds one again and returns
// $n; the natives under test are bound to T under their own names.
class NativesProcessTest : public test::TNativesTest {
protected:
    // Each classes.lang.Object native is registered on T as "my_" plus its name, which is what the
    // NativeCall lines refer to. $n starts at 0, so each test can count steps from it.
    NativesProcessTest() : T(world.defineClass("T")) {
        world.global("$n") = TValue::Int(0);
        for (const TNativeRecord& e : NativesOf("classes.lang.Object")) {
            world.native(T, std::string("my_") + e.name, e.routine);
        }
        // Each "Push $n; Push $n; Deref; Push int:1; Add; Subst; Pop" group stores $n + 1 back
        // into $n. The suspend native is called on this between the two groups, so a process stops
        // halfway.
        world.method(T, "count",
                     "Push $n; Push $n; Deref; Push int:1; Add; Subst; Pop;"
                     "PushThis; NativeCall 0 fn:T.my_suspend; Pop;"
                     "Push $n; Push $n; Deref; Push int:1; Add; Subst; Pop; Push $n; Deref; Ret");
        world.method(T, "who", "PushThis; NativeCall 0 fn:T.my_currentFunc; Ret");
        world.method(T, "me", "PushThis; NativeCall 0 fn:T.my_currentProcess; Ret");
        receiver = TValue::Object(world.make(T)->id());
    }
    // Both helpers call a classes.lang.Process native with the fixture's receiver; process handles
    // are passed in as arguments.
    TValue process(std::string_view name, std::initializer_list<TValue> args) {
        return call(RoutineOf(NativesOf("classes.lang.Process"), name), self(), args);
    }
    std::string text(std::string_view name, std::initializer_list<TValue> args) {
        return test::TScriptWorld::Describe(process(name, args));
    }

    TRTTI& T;
    TValue receiver;
};

// The first exec stops at the suspend with $n at 1, so native_halted (a float) stays 0. The second
// exec finishes count and native_halted turns to 1. The live-process counter goes up at init and
// back down at free.
TEST_F(NativesProcessTest, InitExecHaltedFree) {
    const std::int64_t before = ProcessGlobals().processes;
    const TValue p = process("native_init", {receiver, world.string("count")});
    ASSERT_EQ(p.tag, tvNative);
    EXPECT_EQ(ProcessGlobals().processes, before + 1);
    EXPECT_EQ(text("native_halted", {p}), "float:0");
    process("native_exec", {p});
    EXPECT_EQ(ToText(world.global("$n")), "1");
    EXPECT_EQ(text("native_halted", {p}), "float:0");
    process("native_exec", {p});
    EXPECT_EQ(ToText(world.global("$n")), "2");
    EXPECT_EQ(text("native_halted", {p}), "float:1");
    process("native_free", {p});
    EXPECT_EQ(ProcessGlobals().processes, before);
    // The freed handle is no process any more: the natives leave it alone.
    EXPECT_EQ(text("native_halted", {p}), "obj:" + ToText(self()));
    // exec on a freed handle must neither run count again nor throw.
    process("native_exec", {p});
}

// A process killed before its first exec is already halted, so exec leaves $n at 0. Init with an
// undefined method throws with the message shown, and a receiver that is not an object throws too.
TEST_F(NativesProcessTest, KillSuspendAndErrors) {
    const TValue p = process("native_init", {receiver, world.string("count")});
    process("native_kill", {p});
    process("native_exec", {p});
    EXPECT_EQ(ToText(world.global("$n")), "0");
    EXPECT_EQ(text("native_halted", {p}), "float:1");
    process("native_free", {p});
    try {
        process("native_init", {receiver, world.string("nope")});
        ADD_FAILURE() << "no error";
    } catch (const ERuntimeError& e) {
        EXPECT_STREQ(e.what(), "Methodnope is undefined.");
    }
    EXPECT_THROW(process("native_init", {TValue::Int(3)}), ERuntimeError);
    // One argument: the class code.
    const TValue code = process("native_init", {receiver});
    process("native_exec", {code});
    // One exec is enough for the class code to halt.
    EXPECT_EQ(text("native_halted", {code}), "float:1");
    process("native_free", {code});
}

// Called from inside a method, my_currentFunc gives that method's name, and my_currentProcess
// gives a native process handle.
TEST_F(NativesProcessTest, NativesThatReadTheRunningProcess) {
    TfObject* o = AsObject(receiver);
    EXPECT_EQ(world.call(o, "who"), "obj:who");
    const std::string me = world.call(o, "me");
    EXPECT_EQ(me, "native:TProcess");
    // In class code there is no function: the receiver stays the result.
    world.classCode(T, "PushThis; NativeCall 0 fn:T.my_currentFunc; Ret; Halt");
    EXPECT_EQ(world.call(o), "obj:" + ToText(receiver));
}

// native_proc_mark hands the process's stack values to the collector only while a collection is
// set. The receiver given at init must be among the marked values.
TEST_F(NativesProcessTest, ProcMarkHandsTheStackToTheCollector) {
    TRecordingCollector collector;
    const TValue p = process("native_init", {receiver, world.string("count")});
    process("native_proc_mark", {p});  // no collection: nothing
    Kernel().setCollection(&collector);
    process("native_proc_mark", {p});
    Kernel().setCollection(nullptr);
    EXPECT_NE(std::find(collector.marked.begin(), collector.marked.end(), ToText(receiver)), collector.marked.end());
    process("native_free", {p});
}

}  // namespace
}  // namespace varno
