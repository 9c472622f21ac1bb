// Natives of classes.lang.Object about objects themselves: classes, identities, counts, members by number.
#include <cstdint>
#include <string>

#include "runtime/Kernel.h"
#include "runtime/Messages.h"
#include "runtime/NativeRegistry.h"
#include "runtime/Object.h"
#include "runtime/RTTI.h"
#include "runtime/Resource.h"
#include "runtime/RuntimeError.h"
#include "runtime/Symbols.h"
#include "runtime/natives/CoreNatives.h"
#include "runtime/natives/NativeSupport.h"

namespace varno {
namespace {

// The number of member cells the object's block holds.
std::int32_t MemberCount(const TfObject& o) {
    const TRTTI& cls = *o.rtti();
    // A negative InstanceSize means the class has no fixed block size, so the declared member list
    // gives the count. Otherwise the cells are what follows the TfObject header: a size of
    // sizeof(TfObject) + 3 * sizeof(TValue) gives 3.
    if (cls.InstanceSize() < 0) return cls.Members().count();
    return static_cast<std::int32_t>((static_cast<std::size_t>(cls.InstanceSize()) - sizeof(TfObject)) / sizeof(TValue));
}

// ToInt(v) when it numbers a member of o; otherwise a run-time error naming the index.
std::int32_t MemberIndexArg(const TfObject& o, const TValue& v) {
    const std::int32_t i = ToInt(v);
    // Both counts bound the index. The block's cell count guards member(i), and the declared count
    // guards name lookups such as nameAt. An index must therefore be below the smaller of the two:
    // with 5 cells but 4 declared members, index 4 throws, as does any negative index.
    if (i < 0 || i >= MemberCount(o) || i >= o.rtti()->Members().count()) {
        throw ERuntimeError(GetMsg("Member index out of range") + " (" + std::to_string(i) + ")");
    }
    return i;
}

void NativeGetClassName(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    // With no object as receiver nothing is stored, so the call's result is left as it was.
    if (const TfObject* self = call.receiverObject()) call.setString(self->rtti()->Name());
}

void NativeGetParentClassName(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    const TfObject* self = call.receiverObject();
    if (self == nullptr) return;
    const TRTTI* super = self->rtti()->SuperClass();
    // A class with no superclass yields an empty string, not an untouched result.
    call.setString(super != nullptr ? super->Name() : std::string());
}

// _newInstance(name): an instance of the named class with no constructor run, or 0.
void NativeNewInstance(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    // Without the name argument nothing is stored; an unknown class name stores the integer 0
    // rather than null.
    if (!call.has(1)) return;
    TRTTI* cls = FindClass(ToText(call.arg(1)));
    if (cls == nullptr) {
        call.setInt(0);
        return;
    }
    TfObject* o = nullptr;
    {
        // Reusing a pooled block may run a destructor, which must not eat the debugger's budget.
        TKeepStepBudget keep;
        o = NewInstance(*cls);
    }
    // The new instance is stored as the result even when NewInstance returns it from a pooled
    // block.
    call.setObject(o);
}

void NativeClearAllValues(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    TfObject* self = call.receiverObject();
    if (self == nullptr) return;
    // The count comes from the block, not from the declared names, so every cell is overwritten
    // with the integer 0, whatever value it held.
    const std::int32_t count = MemberCount(*self);
    for (std::int32_t i = 0; i < count; ++i) SetInt(self->member(i), 0);
}

// TObject(x): a host reference whose payload is the number x (identities read back).
void NativeTObject(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    if (!call.has(1)) return;
    // The receiver itself is overwritten with the host reference; the number is read with ToInt
    // and then cast to TRef.
    SetNative(call.receiver(), static_cast<TRef>(ToInt(call.arg(1))));
}

void NativeIs(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    if (!call.has(1)) return;
    const TfObject* self = call.receiverObject();
    // NativeOf yields null when the argument holds no class.
    const TRTTI* cls = NativeOf<TRTTI>(call.arg(1));
    // A missing receiver or a non-class argument gives 0; otherwise IsA's answer is stored as 1 or
    // 0.
    call.setInt(self != nullptr && cls != nullptr && self->rtti()->IsA(cls) ? 1 : 0);
}

void NativeGcMark(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    if (!call.has(1)) return;
    // Without a collector in the kernel the mark is skipped, and no result is stored either way.
    if (ICollector* collector = Kernel().collection()) collector->markValue(call.arg(1));
}

// _n_refcount(v): the reference count of the object in v (the argument itself is one of
// its holders), 0 for anything else.
void NativeRefCount(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    if (!call.has(1)) return;
    const TfObject* o = ObjectOf(call.arg(1));
    call.setInt(o != nullptr ? o->refCount : 0);
}

void NativeObjHandle(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    if (!call.has(1)) return;
    const TfObject* o = ObjectOf(call.arg(1));
    // Stores 0 for a value that holds no object.
    call.setInt(o != nullptr ? static_cast<std::int32_t>(o->id()) : 0);
}

void NativeGetValueByIndex(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    TfObject* self = call.receiverObject();
    if (!call.has(1) || self == nullptr) return;
    // MemberIndexArg throws before member() is reached, so a bad index never touches a cell;
    // assign copies the checked cell into the result.
    call.assign(self->member(MemberIndexArg(*self, call.arg(1))));
}

void NativeSetValueByIndex(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    TfObject* self = call.receiverObject();
    if (!call.has(2) || self == nullptr) return;
    // Argument 2 is written into the checked cell, and no result is stored.
    Assign(self->member(MemberIndexArg(*self, call.arg(1))), call.arg(2));
}

void NativeGetValueCount(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    // This counts declared members, which can differ from the block-based count that also limits
    // the index natives.
    if (const TfObject* self = call.receiverObject()) call.setInt(self->rtti()->Members().count());
}

void NativeGetValueName(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    const TfObject* self = call.receiverObject();
    if (!call.has(1) || self == nullptr) return;
    call.setString(self->rtti()->Members().nameAt(MemberIndexArg(*self, call.arg(1))));
}

void NativeGetValueIndex(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    const TfObject* self = call.receiverObject();
    if (!call.has(1) || self == nullptr) return;
    const std::int32_t symbol = FindSymbol(ToText(call.arg(1)));
    // A name never interned as a symbol cannot be a member, so -1 is stored without a lookup;
    // otherwise indexOf's result is stored as is.
    call.setInt(symbol >= 0 ? self->rtti()->Members().indexOf(symbol) : -1);
}

void NativeIsInt(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    // Only the tag is tested, so a float holding a whole number still gives 0 here.
    if (call.has(1)) call.setInt(call.arg(1).tag == tvInt ? 1 : 0);
}

void NativeIsFloat(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    if (call.has(1)) call.setInt(call.arg(1).tag == tvFloat ? 1 : 0);
}

}  // namespace

// Each native is bound under classes.lang.Object, and a script reaches it by the name given here.
void RegisterReflectionNatives(TNativeRegistry& natives) {
    constexpr std::string_view kObject = "classes.lang.Object";
    natives.add(kObject, "_getClassName", NativeGetClassName);
    natives.add(kObject, "_getParentClassName", NativeGetParentClassName);
    natives.add(kObject, "_newInstance", NativeNewInstance);
    natives.add(kObject, "_n_clearAllValues", NativeClearAllValues);
    natives.add(kObject, "TObject", NativeTObject);
    natives.add(kObject, "native_is", NativeIs);
    natives.add(kObject, "native_gc_mark", NativeGcMark);
    natives.add(kObject, "_n_refcount", NativeRefCount);
    natives.add(kObject, "_n_objhandle", NativeObjHandle);
    natives.add(kObject, "_n_getValueByIndex", NativeGetValueByIndex);
    natives.add(kObject, "_n_setValueByIndex", NativeSetValueByIndex);
    natives.add(kObject, "_n_getValueCount", NativeGetValueCount);
    natives.add(kObject, "_n_getValueName", NativeGetValueName);
    natives.add(kObject, "_n_getValueIndex", NativeGetValueIndex);
    natives.add(kObject, "isInt", NativeIsInt);
    natives.add(kObject, "isFloat", NativeIsFloat);
}

}  // namespace varno
