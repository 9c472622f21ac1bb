// Functions: bookkeeping, the class-file form, and the unbound-native placeholder.
#include "runtime/Function.h"

#include "base/Error.h"
#include "runtime/ByteStream.h"
#include "runtime/CodeVerifier.h"
#include "runtime/Messages.h"
#include "runtime/Object.h"
#include "runtime/Symbols.h"

namespace varno {

// The constructor and destructor keep the live-function counter that the statistics line shows as
// func.
TFunction::TFunction(TFunctionKind kind, TRTTI* owner, std::int32_t name)
    : m_kind(kind), m_owner(owner), m_name(name) {
    ++RuntimeCounters().liveFunctions;
}

TFunction::~TFunction() { --RuntimeCounters().liveFunctions; }

const std::string& TFunction::NameText() const { return SymbolName(m_name); }

// Save writes the kind name and then the function name; the base Load reads nothing further.
void TFunction::Save(TByteWriter& out) const {
    out.writeText(hostClassName());
    out.writeText(NameText());
}

void TFunction::Load(TByteReader&) {}

// The table count may drop to 0 or below; the function is deleted then, so the caller must not
// touch f again.
void TFunction::ReleaseFromTable(TFunction* f) {
    if (--f->m_tableCount <= 0) delete f;
}

void TNormalFunction::Save(TByteWriter& out) const {
    TFunction::Save(out);
    out.writeTextList(m_arguments);
    out.writeTextList(m_locals);
    // A function without code still writes an empty compiled block, so the reader always finds
    // one.
    if (m_code) {
        WriteCompiledInfo(*m_code, out);
    } else {
        WriteCompiledInfo(TCompiledInfo({}, {}), out);
    }
}

void TNormalFunction::Load(TByteReader& in) {
    m_arguments = in.readTextList();
    m_locals = in.readTextList();
    // The locals are read before the code because the verifier checks the code against
    // localCount().
    m_code = ReadCompiledInfo(in);
    VerifyCode(*m_code, localCount());
}

// A new native starts with the placeholder, so calling it before a routine is bound raises an
// error instead of jumping to nothing.
TNativeFunction::TNativeFunction(TRTTI* owner, std::int32_t name)
    : TFunction(TFunctionKind::Native, owner, name), m_routine(NativeNotImplemented) {}

void NativeNotImplemented(TValue*, std::int32_t, std::int32_t) {
    throw EVarno(GetMsg("native Method is not implemented."));
}

// kindName is the first text that Save writes. An unknown name gives nullptr, which the caller has
// to check.
TFunction* NewFunctionOfKind(std::string_view kindName, TRTTI* owner, std::int32_t name) {
    if (kindName == "TNormalFunction") return new TNormalFunction(owner, name);
    if (kindName == "TConstructor") return new TConstructor(owner, name);
    if (kindName == "TDestructor") return new TDestructor(owner, name);
    if (kindName == "TNativeFunction") return new TNativeFunction(owner, name);
    return nullptr;
}

}  // namespace varno
