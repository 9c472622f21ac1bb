// Releasing a string object frees its text body. The kernel's String destructor does only
// that, through its native "_free_body"; running it in a process of its own for every
// reused string costs far more than the work, so the shape is recognised once per class
// and the work done here.
#include "runtime/StringDestructor.h"

#include "runtime/CodeShape.h"
#include "runtime/Function.h"
#include "runtime/Kernel.h"
#include "runtime/Object.h"
#include "runtime/ProcessGlobals.h"
#include "runtime/RTTI.h"
#include "runtime/RunNesting.h"
#include "runtime/String.h"
#include "runtime/Symbols.h"
#include "runtime/ValueOps.h"

namespace varno {
namespace {

struct TStringDestructorPart final : TKernelPart {
    TNativeRoutine freeBody = nullptr;
    // The destructor last looked at, its code block and the verdict: the "_body" member's
    // index when it has the kernel's shape, -1 when not.
    const TFunction* destructor = nullptr;
    const TCompiledInfo* code = nullptr;
    int bodyMember = -1;
};

TStringDestructorPart& Part() { return Kernel().part<TStringDestructorPart>(); }

// Whether f is a native method bound to routine.
bool CallsRoutine(std::uint32_t functionRef, TNativeRoutine routine) {
    if (functionRef == kNullRef || routine == nullptr) return false;
    const auto* f = FromRef<TFunction>(functionRef);
    return !f->isByteCode() && static_cast<const TNativeFunction*>(f)->Routine() == routine;
}

// The index of the member the destructor's code frees, when the code is
//   [Point] PushThis_SMemberValPtr_Deref m; JumpZero L;
//   [Point] PushThis; PushThis_SMemberValPtr_Deref m; NativeCall 1 freeBody; Pop; [Jump +8;]
//   L: [Point] PushThis_SMemberValPtr m; Push null; Subst; Pop;
//   [Point] then Halt, Ret, Push v; Ret, or PushThis; Ret
// and m is "_body"; -1 for any other code.
int MatchKernelShape(const TCompiledInfo& code, const TRTTI& cls, TNativeRoutine freeBody) {
    std::int32_t cache = 0;
    const int body = cls.FindMember(kSymBody, cache);
    if (body < 0) return -1;
    const auto m = static_cast<std::uint32_t>(body);
    TCodeCursor c(code);
    c.skipPoints();
    if (!c.is(Op_PushThis_SMemberValPtr_Deref) || c.word(2) != m) return -1;
    c.next();
    if (!c.is(Op_JumpZero)) return -1;
    const auto* jump = reinterpret_cast<const std::uint8_t*>(c.address());
    const std::uint8_t* target = jump + static_cast<std::int32_t>(c.word(1));
    c.next();
    c.skipPoints();
    if (!c.take(Op_PushThis)) return -1;
    if (!c.is(Op_PushThis_SMemberValPtr_Deref) || c.word(2) != m) return -1;
    c.next();
    if (!c.is(Op_NativeCall) || c.word(1) != 1 || !CallsRoutine(c.word(2), freeBody)) return -1;
    c.next();
    if (!c.take(Op_Pop)) return -1;
    if (c.is(Op_Jump)) {
        // The jump over an empty else: to the instruction right after it.
        if (c.word(1) != 8) return -1;
        c.next();
    }
    if (reinterpret_cast<const std::uint8_t*>(c.address()) != target) return -1;
    c.skipPoints();
    if (!c.is(Op_PushThis_SMemberValPtr) || c.word(2) != m) return -1;
    c.next();
    if (!c.is(Op_Push) || (c.word(1) & 0xFFu) != static_cast<std::uint32_t>(tvNull)) return -1;
    c.next();
    if (!c.take(Op_Subst) || !c.take(Op_Pop)) return -1;
    c.skipPoints();
    if (c.take(Op_PushThis)) return c.is(Op_Ret) ? body : -1;
    if (c.is(Op_Push)) {
        // A constant (not read through as a reference) returned and dropped.
        if ((c.word(1) & 0xFFu) == static_cast<std::uint32_t>(tvRef)) return -1;
        c.next();
        return c.is(Op_Ret) ? body : -1;
    }
    return c.is(Op_Halt) || c.is(Op_Ret) ? body : -1;
}

}  // namespace

void SetKernelFreeBody(TNativeRoutine routine) {
    TStringDestructorPart& part = Part();
    part.freeBody = routine;
    part.destructor = nullptr;
    part.code = nullptr;
}

bool DestroyStringDirectly(TfObject& o) {
    TRTTI* cls = o.rtti();
    if (cls != StringClass()) return false;
    TStringDestructorPart& part = Part();
    if (part.freeBody == nullptr) return false;
    // A debugger stepping or waiting at a breakpoint, or the profiler sampling, would see
    // the destructor's instructions.
    const TProcessGlobals& globals = ProcessGlobals();
    if (globals.stepBudget < kRunBudget || globals.trapRequests != 0 || !globals.breakpoints.empty()) return false;
    TFunction* destructor = cls->Destructor();
    if (destructor == nullptr || !destructor->isByteCode()) return false;
    const TCompiledInfo* code = static_cast<TNormalFunction*>(destructor)->Code();
    if (code == nullptr) return false;
    if (part.destructor != destructor || part.code != code) {
        part.destructor = destructor;
        part.code = code;
        part.bodyMember = MatchKernelShape(*code, *cls, part.freeBody);
    }
    if (part.bodyMember < 0) return false;
    TValue& body = o.member(part.bodyMember);
    // "if (_body)": a body to free, or nothing; any other value goes the long way.
    const bool freeIt = body.tag == tvNative;
    if (!freeIt && IsTrue(body)) return false;
    TRunNesting::Check();  // where the destructor's run would not have begun
    if (freeIt) {
        // "_free_body(_body)" as the call makes it: the receiver counted in its slot, the
        // argument below it, the result (if the routine leaves one) let go.
        TValue slots[2] = {body, TValue::Null()};
        SetObject(slots[1], &o);
        part.freeBody(&slots[1], 1, 0);
        Release(slots[0]);
        Release(slots[1]);
    }
    SetNull(body);
    return true;
}

}  // namespace varno
