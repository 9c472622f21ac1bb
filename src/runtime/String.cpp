// String objects and their bodies.
#include "runtime/String.h"

#include "base/Error.h"
#include "runtime/Kernel.h"
#include "runtime/Object.h"
#include "runtime/RTTI.h"
#include "runtime/ScriptMemory.h"
#include "runtime/Symbols.h"
#include "runtime/ValueOps.h"

namespace varno {
TfString::TfString(std::string t) : text(std::move(t)) {
    ChargeScriptMemory(text.size());
    ++RuntimeCounters().liveStrings;
}

TfString::~TfString() {
    ReleaseScriptMemory(text.size());
    --RuntimeCounters().liveStrings;
}

void SetStringClass(TRTTI* cls) { Kernel().classes().string = cls; }

TRTTI* StringClass() { return Kernel().classes().string; }

bool IsStringObject(const TfObject* o) {
    const TRTTI* string = Kernel().classes().string;
    return string != nullptr && o->cls == string->ref();
}

bool IsStringValue(const TValue& v) { return v.tag == tvObject && IsStringObject(AsObject(v)); }

TfObject* NewString(std::string_view text) {
    TKernelClasses& classes = Kernel().classes();
    if (classes.string == nullptr) throw EVarno("classes.lang.String is not loaded");
    TfObject* o = NewInstance(*classes.string);
    const int body = classes.string->FindMember(kSymBody, classes.stringBodyCache);
    if (body < 0) throw EVarno("classes.lang.String has no member _body");
    SetNative(o->member(body), (new TfString(std::string(text)))->ref());
    return o;
}

void MakeStringValue(std::string_view text, TValue& out) { out = TValue::Object(NewString(text)->id()); }

TfString* StringBody(const TfObject* o) {
    TRTTI* cls = o->rtti();
    const int body = cls->FindMember(kSymBody, Kernel().classes().stringBodyCache);
    if (body < 0) return nullptr;
    const TValue& v = o->members()[body];
    if (v.tag != tvNative) return nullptr;
    return HostFromRef<TfString>(v.payload);
}

const std::string& StringText(const TfObject* o) {
    static const std::string empty;
    const TfString* body = StringBody(o);
    return body != nullptr ? body->text : empty;
}

void FreeStringBody(TfString* body) { delete body; }

}  // namespace varno
