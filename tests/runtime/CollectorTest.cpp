// The collector: cycles, objects kept through "gc_mark", the checking pass, the statistics line; and two lifetime guards.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ScriptWorld.h"
#include "runtime/Collector.h"
#include "runtime/Kernel.h"
#include "runtime/ScriptHeap.h"

namespace varno {
namespace {

using test::TScriptWorld;

// procMark(p): hands the process in p to the collection, as native_proc_mark does.
void NativeProcMarkTest(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    ICollector* collector = Kernel().collection();
    TProcess* process = call.has(1) ? HostFromRef<TProcess>(call.arg(1).payload) : nullptr;
    if (collector != nullptr && process != nullptr) process->Mark(*collector);
}

struct CollectorTest : ::testing::Test {
    TScriptWorld world;
    TRTTI& node = world.defineClass("Node", {"next"});

    // A new object the test holds for a while: an unreferenced block is the one the next
    // NewInstance takes, so objects are held until all of them are made (dropHolds).
    std::vector<TValue> holds = std::vector<TValue>(16);
    std::size_t used = 0;
    TfObject* fresh(TRTTI& cls) {
        TfObject* o = NewInstance(cls);
        SetObject(holds.at(used++), o);
        return o;
    }
    void dropHolds() {
        for (TValue& v : holds) SetNull(v);
        used = 0;
    }
    static void link(TfObject* from, TfObject* to) { SetObject(from->member(1), to); }

    std::int64_t collect(TCollectMode mode, TProcess* rootProcess = nullptr) {
        TCollector collector(mode);
        collector.collect(&world.root(), rootProcess);
        return collector.destroyed();
    }
};

TEST_F(CollectorTest, ACycleReachedFromNowhereIsDestroyedAndAReachedOneStays) {
    TfObject* a = fresh(node);
    TfObject* b = fresh(node);
    link(a, b);
    link(b, a);
    TfObject* kept = fresh(node);
    SetObject(world.global("$kept"), kept);
    dropHolds();
    ASSERT_EQ(a->refCount, 1);
    ASSERT_EQ(b->refCount, 1);

    EXPECT_EQ(collect(TCollectMode::Check), 0) << "the check destroys nothing";
    EXPECT_EQ(a->refCount, 1);
    EXPECT_EQ(collect(TCollectMode::Sweep), 2);
    EXPECT_LT(a->refCount, 0);
    EXPECT_LT(b->refCount, 0);
    EXPECT_EQ(kept->refCount, 1);
    EXPECT_EQ(kept->mark, 0);
}

// An object on the stack of a process that is not the root process: only a "gc_mark" of an
// object that owns the process can keep it.
TEST_F(CollectorTest, AnObjectOnlyOnAnotherProcessStackLivesOnlyWhenItsOwnerMarksTheProcess) {
    for (const bool ownerMarks : {false, true}) {
        SCOPED_TRACE(ownerMarks ? "owner with gc_mark" : "owner without gc_mark");
        TRTTI& owner = world.defineClass(ownerMarks ? "Marker" : "Silent", {"proc"});
        world.native(owner, "procMark", NativeProcMarkTest);
        if (ownerMarks) {
            world.method(owner, "gc_mark",
                         std::string("PushThis; PushThis; SMemberValPtr 1; Deref; NativeCall 1 fn:") + owner.Name() +
                             ".procMark; Pop; PushThis; Ret");
        }
        TfObject* o = fresh(owner);
        SetObject(world.global(std::string("$owner") + owner.Name()), o);
        TfObject* onStack = fresh(node);
        TValue arg;
        SetObject(arg, onStack);
        TProcess* p = TProcess::Create(*fresh(node), std::span<const TValue>(&arg, 1));
        SetNull(arg);
        o->member(1) = TValue::Native(p->ref());
        dropHolds();
        ASSERT_EQ(onStack->refCount, 1) << "held by the process's stack only";

        collect(TCollectMode::Sweep);
        EXPECT_EQ(onStack->refCount >= 0, ownerMarks);
        o->member(1) = TValue::Null();
        TProcess::Free(p);
    }
}

TEST_F(CollectorTest, TheCheckListsObjectsWithFewerCountsThanReferencesAndLeavesMarksAtZero) {
    TfObject* x = fresh(node);
    TfObject* h1 = fresh(node);
    TfObject* h2 = fresh(node);
    SetObject(world.global("$h1"), h1);
    SetObject(world.global("$h2"), h2);
    link(h1, x);
    h2->member(1) = TValue::Object(x->id());  // a second reference that was never counted
    dropHolds();
    ASSERT_EQ(x->refCount, 1);

    TCollector check(TCollectMode::Check);
    std::vector<std::string> shown;
    check.onCheckLine = [&](const std::string& line) { shown.push_back(line); };
    check.collect(&world.root(), nullptr);
    const std::string expected = "Node@" + std::to_string(node.ref()) + ":r=2,f=1," + std::to_string(x->id());
    ASSERT_EQ(check.checkLines(), std::vector<std::string>{expected});
    EXPECT_EQ(shown, check.checkLines());
    for (TfObject* o : {x, h1, h2}) EXPECT_EQ(o->mark, 0);
    EXPECT_EQ(x->refCount, 1);
    h2->member(1) = TValue::Null();
}

// A hook that fails ends its own process; marking goes on with the object's members.
TEST_F(CollectorTest, AFailingGcMarkStillMarksTheMembers) {
    TRTTI& faulty = world.defineClass("Faulty", {"next"});
    world.method(faulty, "gc_mark", "PushThis; NativeCall 0 fn:classes.lang.Object.fail; Pop; PushThis; Ret");
    TfObject* f = fresh(faulty);
    SetObject(world.global("$f"), f);
    TfObject* member = fresh(node);
    link(f, member);
    dropHolds();
    collect(TCollectMode::Sweep);
    EXPECT_EQ(member->refCount, 1);
    EXPECT_EQ(f->refCount, 1);
}

TEST_F(CollectorTest, TheButtonDoesNothingWithoutARootProcess) {
    TfObject* a = fresh(node);
    link(a, a);
    TProcess* root = TProcess::Create(*fresh(node));
    dropHolds();
    Kernel().setRootProcess(nullptr);
    EXPECT_TRUE(CollectWithCheck().empty());
    EXPECT_EQ(a->refCount, 1);
    // With one, the self-cycle goes.
    Kernel().setRootProcess(root);
    CollectWithCheck();
    EXPECT_LT(a->refCount, 0);
    Kernel().setRootProcess(nullptr);
    TProcess::Free(root);
}

TEST(StatisticsLineTest, TheFragmentsStandExactlyAsWritten) {
    const TStatistics counts{1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(StatisticsLine(counts), "// GC=1 gar=2 resgar=3 stk=4 prc=5list=6/7// tfstr=8 func=9");
}

// An object at count 0 keeps its members until its block is reused. When the class of an
// instance it holds goes first, the later release must not write into the freed block.
TEST_F(CollectorTest, AClassThatGoesLeavesNoDanglingMemberInAnUnreferencedObject) {
    auto heldClass = test::MakeClass("Held", {"x"});
    TfObject* holder = NewInstance(node);  // count 0
    TfObject* instance = NewInstance(*heldClass);
    link(holder, instance);
    const std::size_t blockSize = HeapBlockSize(instance);
    heldClass.reset();  // the class and its pool go
    EXPECT_EQ(holder->member(1).tag, tvNull);

    // Whatever the heap hands out next over the freed block must stay as written.
    std::vector<void*> blocks;
    for (int i = 0; i < 8; ++i) {
        void* block = HeapAlloc(blockSize);
        std::memset(block, 0x5A, blockSize);
        blocks.push_back(block);
    }
    // Reusing the holder's block destroys it, releasing its members.
    TfObject* reused = NewInstance(node);
    EXPECT_EQ(reused, holder);
    for (void* block : blocks) {
        const auto* bytes = static_cast<const std::uint8_t*>(block);
        for (std::size_t i = 0; i < blockSize; ++i) ASSERT_EQ(bytes[i], 0x5A) << "byte " << i;
        HeapFree(block);
    }
}

// "y = i++" stores the address of the local i. After the call has returned, reading y
// gives null, not what a later call left in that slot; while the frame lives it reads i.
TEST_F(CollectorTest, AReferenceToADeadStackSlotReadsAsNull) {
    TfObject* o = world.make(node);
    world.global("$y");
    world.method(node, "store",
                 "Push $y; LocalValPtr 0; Push int:1; AddSubst; Subst; Pop;"
                 "PushThis; Push $y; Deref; NativeCall 1 fn:classes.lang.Object.print; Pop; Push int:0; Ret",
                 0, 1);
    world.method(node, "overwrite", "LocalValPtr 0; Push int:77; Subst; Pop; Push int:0; Ret", 0, 1);
    world.call(o, "store");
    EXPECT_EQ(test::Printed(), "[1]\n") << "the live frame's local";
    world.call(o, "overwrite");
    EXPECT_EQ(ToText(world.global("$y")), "[null]");
    world.global("$y") = TValue::Null();
}

}  // namespace
}  // namespace varno
