// The native contract's result setters and support operations.
#include "runtime/NativeContract.h"

#include "runtime/Kernel.h"
#include "runtime/Messages.h"
#include "runtime/Process.h"
#include "runtime/Resource.h"
#include "runtime/RuntimeError.h"
#include "runtime/String.h"
#include "runtime/ValueOps.h"

namespace varno {

// Each setter writes the call's result slot through the matching free helper in ValueOps, so
// whatever the slot held before is replaced by the new value.
void TNativeCall::setNull() const { SetNull(*m_slot); }
void TNativeCall::setInt(std::int32_t i) const { SetInt(*m_slot, i); }
void TNativeCall::setFloat(float f) const { SetFloat(*m_slot, f); }
void TNativeCall::setError(std::int32_t n) const { SetError(*m_slot, n); }
void TNativeCall::setObject(TfObject* o) const { SetObject(*m_slot, o); }
// A null host object is stored as kNullRef, so the slot still gets a native value and host->ref()
// is never called on null.
void TNativeCall::setNative(const THostObject* host) const {
    SetNative(*m_slot, host != nullptr ? host->ref() : kNullRef);
}
void TNativeCall::setString(std::string_view text) const { SetString(*m_slot, text); }
void TNativeCall::assign(const TValue& v) const { Assign(*m_slot, v); }
void TNativeCall::assignOrNull(const TValue* v) const { AssignOrNull(*m_slot, v); }

// Throws ERuntimeError with the message-table text when no process is current; suspend() goes
// through here, so suspending outside a run raises instead of dereferencing null.
TProcess& TNativeCall::process() {
    TProcess* current = CurrentProcess();
    if (current == nullptr) throw ERuntimeError(GetMsg("No process is running."));
    return *current;
}

void TNativeCall::suspend() { process().Suspend(); }

void AssignOrNull(TValue& dst, const TValue* src) {
    if (src != nullptr) Assign(dst, *src);
    else SetNull(dst);
}

// The text becomes a temporary string value first and is then stored with Assign, the same path
// assign() takes.
void SetString(TValue& v, std::string_view text) {
    TValue s;
    MakeStringValue(text, s);
    Assign(v, s);
}

// Only names starting with '$' are looked up: "" or "x" give null at once, while "$x" gives its
// resource's value cell, or null when no such resource exists.
TValue* GlobalCell(std::string_view name) {
    if (name.empty() || name.front() != '$') return nullptr;
    TResource* global = FindResource(name);
    return global != nullptr ? global->ValueCell() : nullptr;
}

// An unknown or non-'$' name is ignored without any error.
void SetGlobal(std::string_view name, const TValue& v) {
    if (TValue* cell = GlobalCell(name)) Assign(*cell, v);
}

}  // namespace varno
