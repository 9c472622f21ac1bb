// The element-list natives of classes.lang.Array: cells, counts, range errors, searches, packing.
#include <gtest/gtest.h>

#include "NativesFixture.h"
#include "base/Text.h"
#include "runtime/ElementList.h"

namespace varno {
namespace {

using test::NativesOf;
using test::RoutineOf;

class NativesArrayTest : public test::TNativesTest {
protected:
    // Looked up by name in a freshly registered native list on each use; an unknown name fails the
    // test and gives a null routine.
    static TNativeRoutine native(std::string_view name) { return RoutineOf(NativesOf("classes.lang.Array"), name); }

    // m_before is declared first, so the counters are read before native_init allocates the list
    // this test owns in m_list.
    NativesArrayTest() : m_before(ListCounters()) { m_list = call(native("native_init"), self()); }
    ~NativesArrayTest() override {
        // Tests that free the list themselves set m_list to null, so it is not freed twice.
        if (m_list.tag == tvNative) call(native("native_free"), self(), {m_list});
    }

    // m_list always goes first. The switch exists because call takes a fixed initializer list, and
    // anything beyond two extra values is dropped.
    TValue run(std::string_view name, std::initializer_list<TValue> more = {}) {
        std::vector<TValue> args{m_list};
        args.insert(args.end(), more.begin(), more.end());
        TNativeRoutine routine = native(name);
        switch (args.size()) {
            case 1: return call(routine, self(), {args[0]});
            case 2: return call(routine, self(), {args[0], args[1]});
            default: return call(routine, self(), {args[0], args[1], args[2]});
        }
    }
    std::string text(std::string_view name, std::initializer_list<TValue> more = {}) {
        return test::TScriptWorld::Describe(run(name, more));
    }
    // Assumes m_list still holds the list created in the constructor.
    TElementList& list() { return *NativeOf<TElementList>(m_list); }
    std::string contents() {
        std::string out;
        for (std::int32_t i = 0; i < list().count(); ++i) {
            if (i > 0) out += ',';
            out += ToText(list().at(i));
        }
        return out;
    }
    // The range error's text for index i.
    static std::string rangeError(int i) {
        // For i = 5 the text is the Shift-JIS message followed by " (5)".
        return Utf8ToSjis("リストのインデックスが範囲を超えています") + " (" + std::to_string(i) + ")";
    }
    // Returns "no error" when the native returns normally, so a missing check shows up as a plain
    // mismatch.
    std::string errorOf(std::string_view name, std::initializer_list<TValue> more) {
        try {
            run(name, more);
        } catch (const ERuntimeError& e) {
            return e.what();
        }
        return "no error";
    }

    TListCounters m_before;
    TValue m_list;
};

TEST_F(NativesArrayTest, AddGetSetInsertDelete) {
    EXPECT_EQ(text("native_size"), "float:0");  // a float, also for the empty list
    for (int i = 0; i < 3; ++i) run("native_add", {TValue::Int(i)});
    run("_n_insert", {TValue::Int(0), TValue::Int(9)});
    // Position 4 equals the count of 4 here, and it still succeeds, adding 8 at the end.
    run("_n_insert", {TValue::Int(4), TValue::Int(8)});  // before the end: appends
    EXPECT_EQ(contents(), "9,0,1,2,8");
    run("native_set", {TValue::Int(1), world.string("x")});
    EXPECT_EQ(text("native_get", {TValue::Float(1.7f)}), "obj:x");  // positions are ToInt
    EXPECT_EQ(text("native_delete", {TValue::Int(1)}), "obj:x");
    EXPECT_EQ(contents(), "9,1,2,8");
    EXPECT_EQ(text("native_size"), "float:4");
    // Both counters are relative to m_before, so lists from other tests do not matter.
    EXPECT_EQ(ListCounters().elements - m_before.elements, 4);
    EXPECT_EQ(ListCounters().cells - m_before.cells, 4);
}

TEST_F(NativesArrayTest, IndexesOutsideTheListRaiseTheRangeError) {
    run("native_add", {TValue::Int(1)});
    // With one element, index 1 is already out of range. Insert allows the count itself (as
    // above), so only 2 fails here.
    EXPECT_EQ(errorOf("native_get", {TValue::Int(1)}), rangeError(1));
    EXPECT_EQ(errorOf("native_get", {TValue::Int(-1)}), rangeError(-1));
    EXPECT_EQ(errorOf("native_set", {TValue::Int(5), TValue::Int(0)}), rangeError(5));
    EXPECT_EQ(errorOf("native_delete", {TValue::Int(1)}), rangeError(1));
    EXPECT_EQ(errorOf("_n_insert", {TValue::Int(2), TValue::Int(0)}), rangeError(2));
    EXPECT_EQ(contents(), "1");
}

TEST_F(NativesArrayTest, MissingArgumentsLeaveTheReceiver) {
    // Only the list is passed, with no value or position, so the result slot keeps the receiver.
    EXPECT_EQ(describe(native("native_add"), self(), {m_list}), "obj:" + ToText(self()));
    EXPECT_EQ(describe(native("native_get"), self(), {m_list}), "obj:" + ToText(self()));
    EXPECT_EQ(list().count(), 0);
}

TEST_F(NativesArrayTest, ObjectElementsAreCountedOncePerCell) {
    TfObject* o = world.make(world.objectClass());  // the world holds one count
    const TValue v = TValue::Object(o->id());
    run("native_add", {v});
    run("native_add", {v});
    // One count from the world plus one for each of the two cells.
    EXPECT_EQ(o->refCount, 3);
    run("native_delete", {TValue::Int(0)});  // the result slot keeps one until the test ends
    // The deleted value moves into the result slot, which m_results holds, so the total stays at
    // 3.
    EXPECT_EQ(o->refCount, 3);
    run("_n_pack", {TValue::Int(0)});  // objects stay
    EXPECT_EQ(list().count(), 1);
    call(native("native_free"), self(), {m_list});
    m_list = TValue::Null();
    // Freeing the list dropped the remaining cell's count; the two left are the world's and the
    // held delete result's.
    EXPECT_EQ(o->refCount, 2);
    EXPECT_EQ(ListCounters().elements, m_before.elements);
    EXPECT_EQ(ListCounters().cells, m_before.cells);
}

TEST_F(NativesArrayTest, IndexOfComparesTextsLightIndexOfIdentity) {
    const TValue a = world.string("a");
    run("native_add", {TValue::Int(5)});
    run("native_add", {a});
    // native_indexof matches a different string with the same text; native_lightindexof matches
    // only the same object, a.
    EXPECT_EQ(text("native_indexof", {world.string("a")}), "int:1");
    EXPECT_EQ(text("native_lightindexof", {world.string("a")}), "int:-1");
    EXPECT_EQ(text("native_lightindexof", {a}), "int:1");
    EXPECT_EQ(text("native_indexof", {TValue::Float(5.0f)}), "int:0");  // 5 - 5.0 is 0
    // The float 5.0 is not identical to the stored int 5, so the identity search fails.
    EXPECT_EQ(text("native_lightindexof", {TValue::Float(5.0f)}), "int:-1");
    EXPECT_EQ(text("native_indexof", {TValue::Int(6)}), "int:-1");
}

TEST_F(NativesArrayTest, PackRemovesWhatIsZeroAsAnInteger) {
    for (const TValue& v : {TValue::Int(0), TValue::Float(0.5f), TValue::Null(), TValue::Int(1), TValue::Int(-1),
                            world.string(""), TValue::Int(0)}) {
        run("native_add", {v});
    }
    run("_n_pack", {TValue::Null()});
    // Kept: 1, -1 and the empty string, which prints as nothing after the last comma. Removed: 0,
    // 0.5 (ToInt 0) and null.
    EXPECT_EQ(contents(), "1,-1,");
    EXPECT_EQ(ListCounters().elements - m_before.elements, 3);
}

TEST_F(NativesArrayTest, AValueThatIsNoListIsAnError) {
    // Passing a first argument that holds no list raises ERuntimeError instead of being ignored.
    EXPECT_THROW(call(native("native_add"), self(), {TValue::Int(3), TValue::Int(1)}), ERuntimeError);
    EXPECT_THROW(call(native("native_size"), self(), {TValue::Null()}), ERuntimeError);
    // Freeing one is quietly nothing.
    EXPECT_EQ(describe(native("native_free"), self(), {TValue::Int(3)}), "obj:" + ToText(self()));
}

}  // namespace
}  // namespace varno
