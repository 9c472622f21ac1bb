// Calls of forwarding methods (ForwardPlan.h): reading the plan, and running a call by it.
#include <cstring>

#include "runtime/CodeShape.h"
#include "runtime/Function.h"
#include "runtime/Interpreter.h"
#include "runtime/Kernel.h"
#include "runtime/Object.h"
#include "runtime/Process.h"
#include "runtime/ValueOps.h"

namespace varno {

void ReadForwardPlan(TNormalFunction& f) {
    TForwardPlan& plan = f.forwardPlan();
    plan = TForwardPlan{};
    plan.state = TForwardPlan::TState::None;
    const TCompiledInfo* code = f.Code();
    plan.code = code;
    if (code == nullptr) return;
    TCodeCursor c(*code);
    std::int32_t count = 0;
    if (c.is(Op_Point)) {
        plan.point = c.address();
        c.next();
        ++count;
    }
    if (!c.take(Op_PushThis)) return;
    ++count;
    int k = 0;
    for (;; ++k) {
        TForwardSource source;
        if (c.is(Op_PushThis_SMemberValPtr_Deref)) {
            source = TForwardSource::Member;
        } else if (c.is(Op_ArgValPtr_Deref)) {
            source = TForwardSource::Argument;
        } else if (c.is(Op_Push) && (c.word(1) & 0xFFu) != static_cast<std::uint32_t>(tvRef)) {
            source = TForwardSource::Constant;
        } else {
            break;
        }
        if (k == TForwardPlan::kMaxArguments) return;
        plan.sources[k] = source;
        plan.arguments[k] = c.address();
        c.next();
        ++count;
    }
    if (!c.is(Op_NativeCall) || c.word(1) != static_cast<std::uint32_t>(k)) return;
    plan.nativeCall = c.address();
    c.next();
    ++count;
    if (c.is(Op_Ret)) {
        plan.tail = TForwardTail::Result;
    } else if (c.take(Op_Pop)) {
        c.skipPoints();
        if (!c.take(Op_PushThis) || !c.is(Op_Ret)) return;
        plan.tail = TForwardTail::Receiver;
    } else {
        return;
    }
    plan.argumentCount = static_cast<std::uint8_t>(k);
    plan.prefix = count;
    plan.state = TForwardPlan::TState::Forward;
}

void TSlowPaths::Forward(TProcess& p, TNormalFunction* f, std::uint32_t n, TValue* receiver, std::uint32_t* returnPc) {
    TForwardPlan& plan = f->forwardPlan();
    if (plan.code != f->Code()) ReadForwardPlan(*f);
    // Point: the position registers.
    auto setPosition = [&p](const std::uint32_t* point) {
        if (point != nullptr) {
            p.m_position = {static_cast<std::int32_t>(point[1]), static_cast<std::int32_t>(point[2]),
                            static_cast<std::int32_t>(point[3])};
        }
    };
    // Ret, as the loop runs it: the locals and temporaries, the receiver and the arguments
    // are let go (SP kept on the slot being released), the result moves into the receiver
    // slot and the caller's frame is current again.
    auto ret = [&p] {
        TValue* sp = p.m_sp;
        const TValue result = *sp;
        TFrame* bp = p.m_bp;
        while (sp < bp->locals()) {
            ++sp;
            p.m_sp = sp;
            Release(*sp);
        }
        TValue* receiverSlot = bp->receiver();
        const std::int32_t argCount = bp->argCount;
        Release(*receiverSlot);
        for (std::int32_t i = 1; i <= argCount; ++i) Release(receiverSlot[-i]);
        *receiverSlot = result;
        p.m_sp = receiverSlot;
        p.m_pc = FromRef<std::uint32_t>(bp->returnAddress);
        p.m_bp = bp->caller();
        p.m_this = p.m_bp->receiver();
    };
    // The instructions up to the native run here only when each would have run: the
    // budget covers them all, the frame fits, every push has room, the receiver is an object.
    const auto stackBase = reinterpret_cast<std::intptr_t>(p.m_stackBase);
    const std::int32_t locals = f->localCount();
    if (plan.state != TForwardPlan::TState::Forward || !ProcessGlobals().forwardNatives || p.m_avail < plan.prefix ||
        receiver->tag != tvObject || !FrameFits(p.m_sp, locals, stackBase)) {
        Enter(p, f, n, receiver, returnPc);
        return;
    }
    TValue* top = EntryTop(reinterpret_cast<TFrame*>(reinterpret_cast<std::uint8_t*>(p.m_sp) - sizeof(TFrame)), locals);
    if (reinterpret_cast<std::intptr_t>(top) - stackBase < 8 * (plan.argumentCount + 1)) {
        Enter(p, f, n, receiver, returnPc);
        return;
    }
    Enter(p, f, n, receiver, returnPc);
    TFrame* bp = p.m_bp;
    TValue* sp = p.m_sp;
    setPosition(plan.point);
    // PushThis, then the native's arguments.
    --sp;
    *sp = *receiver;
    AddRef(*sp);
    TfObject* self = AsObject(*receiver);
    for (int i = 0; i < plan.argumentCount; ++i) {
        const std::uint32_t* at = plan.arguments[i];
        --sp;
        switch (plan.sources[i]) {
            case TForwardSource::Member:
                *sp = self->member(static_cast<int>(at[2]));
                AddRef(*sp);
                break;
            case TForwardSource::Argument:
                *sp = at[1] < static_cast<std::uint32_t>(bp->argCount)
                          ? receiver[-1 - static_cast<std::ptrdiff_t>(at[1])]
                          : TValue::Null();
                AddRef(*sp);
                break;
            case TForwardSource::Constant:
                // Push takes the constant as it stands, without counting it.
                *sp = TValue::Make(static_cast<TVType>(at[1] & 0xFFu), at[2]);
                break;
        }
    }
    // The native, exactly as the NativeCall instruction runs it.
    p.m_avail -= plan.prefix;
    p.m_sp = sp;
    p.m_pc = const_cast<std::uint32_t*>(plan.nativeCall);
    NativeCall(p);
    // Killed, suspended, a byte-code function entered, or the budget taken by a trap
    // request: the loop goes on from here as it would have.
    if (p.m_killed || p.m_pc != plan.nativeCall + 3) return;
    if (plan.tail == TForwardTail::Receiver) {
        // Pop
        if (p.m_avail < 1) return;
        --p.m_avail;
        const TValue dropped = *p.m_sp;
        ++p.m_sp;
        p.m_pc += 1;
        Release(dropped);
        // [Point]
        if (IsOpcode(*p.m_pc) && *p.m_pc == static_cast<std::uint32_t>(Op_Point)) {
            if (p.m_avail < 1) return;
            --p.m_avail;
            setPosition(p.m_pc);
            p.m_pc += 4;
        }
        // PushThis
        if (p.m_avail < 1) return;
        --p.m_avail;
        --p.m_sp;
        *p.m_sp = *p.m_this;
        AddRef(*p.m_sp);
        p.m_pc += 1;
    }
    // Ret
    if (p.m_avail < 1) return;
    --p.m_avail;
    ret();
}

}  // namespace varno
