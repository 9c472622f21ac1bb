// Natives of AbstractHashTable, HashTable and LightHashTable: the host table is their first argument.
#include <cstdint>

#include "runtime/NativeRegistry.h"
#include "runtime/natives/CoreNatives.h"
#include "runtime/natives/Hashtable.h"
#include "runtime/natives/NativeSupport.h"

namespace varno {
namespace {

// The table a native was handed; null for anything else (a destroyed table), which the
// natives treat as an empty table that cannot take entries.
TAbstractHashtable* TableArg(const TValue& v) { return NativeOf<TAbstractHashtable>(v); }

// HashTable's _n_init gives the object a new THashtable, whose keys match by value (a string
// matches a string of the same text). LightHashTable's, below, gives it a TLightHashtable, whose
// keys match by identity.
void NativeInitHash(TValue* slot, std::int32_t n, std::int32_t) { TNativeCall(slot, n).setNative(new THashtable()); }

void NativeInitLight(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall(slot, n).setNative(new TLightHashtable());
}

// The result is the stored value for the key. It is null when the key is absent or when the first
// argument holds no table.
void NativeGet(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    if (!call.has(2)) return;
    TAbstractHashtable* table = TableArg(call.arg(1));
    call.assignOrNull(table != nullptr ? table->get(call.arg(2)) : nullptr);
}

// Without a table the put is dropped and no error is raised, so a destroyed table silently takes
// nothing.
void NativePut(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    if (!call.has(3)) return;
    if (TAbstractHashtable* table = TableArg(call.arg(1))) table->put(call.arg(2), call.arg(3));
}

// remove hands back the table's count on the value. The value is assigned to the result slot
// before that count is released, so it always has a holder in between.
void NativeRemove(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    if (!call.has(2)) return;
    TAbstractHashtable* table = TableArg(call.arg(1));
    TValue value;
    if (table == nullptr || !table->remove(call.arg(2), value)) {
        call.setNull();
        return;
    }
    call.assign(value);
    Release(value);
}

// A value holding no table reports size 0 rather than an error.
void NativeSize(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    if (!call.has(1)) return;
    const TAbstractHashtable* table = TableArg(call.arg(1));
    call.setInt(table != nullptr ? table->size() : 0);
}

// Iteration runs as _n_startFind, then _n_hasNext and _n_nextKey in turn. startFind moves to the
// first entry, hasNext asks whether an entry is designated, and nextKey returns that entry's key
// and moves on.
void NativeStartFind(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    if (!call.has(1)) return;
    if (TAbstractHashtable* table = TableArg(call.arg(1))) table->startFind();
}

void NativeHasNext(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    if (!call.has(1)) return;
    const TAbstractHashtable* table = TableArg(call.arg(1));
    call.setInt(table != nullptr && table->hasNext() ? 1 : 0);
}

// The key is assigned before advance moves the cursor. Past the last entry the result is null, and
// advance leaves the cursor where it is.
void NativeNextKey(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    if (!call.has(1)) return;
    TAbstractHashtable* table = TableArg(call.arg(1));
    const TAbstractHashtable::TEntry* entry = table != nullptr ? table->designated() : nullptr;
    call.assignOrNull(entry != nullptr ? &entry->key : nullptr);
    if (table != nullptr) table->advance();
}

// A value holding no table hands delete a null pointer, which does nothing.
void NativeDestroy(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    if (call.has(1)) delete TableArg(call.arg(1));
}

}  // namespace

// The natives shared by both kinds are registered once, under AbstractHashTable. Only _n_init is
// registered per class, and that is what chooses value or identity keys.
void RegisterHashTableNatives(TNativeRegistry& natives) {
    constexpr std::string_view kAbstract = "AbstractHashTable";
    natives.add(kAbstract, "_n_get", NativeGet);
    natives.add(kAbstract, "_n_put", NativePut);
    natives.add(kAbstract, "_n_remove", NativeRemove);
    natives.add(kAbstract, "_n_size", NativeSize);
    natives.add(kAbstract, "_n_startFind", NativeStartFind);
    natives.add(kAbstract, "_n_hasNext", NativeHasNext);
    natives.add(kAbstract, "_n_nextKey", NativeNextKey);
    natives.add(kAbstract, "_n_destroy", NativeDestroy);
    natives.add("LightHashTable", "_n_init", NativeInitLight);
    natives.add("HashTable", "_n_init", NativeInitHash);
}

}  // namespace varno
