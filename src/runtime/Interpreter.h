// The interpreter's entry points: the dispatch loop, its slow paths, and running destructors.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/Opcodes.h"
#include "runtime/Value.h"

namespace varno {

class TFunction;
class TNormalFunction;
class TProcess;
struct TfObject;

// Executes instructions of process until its Avail runs out, it halts or is killed, or
// something it called suspended it. The registers and Avail are read from the process
// and written back. Run-time errors leave it as ERuntimeError (or any EVarno), with the
// registers at the failing instruction.
void Execute(TProcess& process);

// Runs object's destructor once, with the default budget, in a process of its own, and
// frees the process. Raises "Stack Overflow." (TRunNesting) when runs nest too deep.
void RunDestructor(TfObject& object);

// How the dispatch loop was built: threaded through a table of label addresses (GCC,
// Clang), or as a portable switch (other compilers, or VARNO_SWITCH_DISPATCH defined).
enum class TDispatch { ComputedGoto, Switch };
TDispatch DispatchKind();

// The non-fatal report: shown once until a different text is reported.
void Report(TProcess& process, const std::string& text);

// What the dispatch loop does not do inline. Each works on the registers as written back
// into the process, leaves them there for the loop to reload, and moves PC past the
// instruction only once nothing can raise any more.
struct TSlowPaths {
    // The trap (Trap.cpp), entered by a run each time Execute returned: gives back what
    // trap requests moved aside, serves the requests (profiler sample, pause), and
    // returns true when Execute is to go on at PC, with the counter set so that it runs
    // out again after the next instruction if a request is still pending; false when the
    // slice ends there (used up, or the process suspended, halted or killed).
    static bool Trap(TProcess& p);
    [[noreturn]] static void StackOverflow();
    // Raises the error for entering a native function as if it were byte code; its first
    // fragment is shown as it is, without the message lookup.
    [[noreturn]] static void NativeNotInvocable(const std::string& name);
    static void ReleaseUnreferenced(TfObject* object);  // count reached 0 or below
    static void PushString(TProcess& p);
    static void MemberPtr(TProcess& p, bool deref);          // DMemberValPtr[_Deref]
    static void ThisMember(TProcess& p, TOpcode op);          // ops 4, 8, 9 on a non-object
    static void DCall(TProcess& p);
    static void SCall(TProcess& p);
    static void SuperCall(TProcess& p);
    static void Constructor(TProcess& p);
    static void NativeCall(TProcess& p);
    static void Arithmetic(TProcess& p, TOpcode op);
    static void Comparison(TProcess& p, TOpcode op);
    static void Assignment(TProcess& p, TOpcode op);          // Subst, AddSubst, SubSubst
    static void InitForIn(TProcess& p);
    static void DoForIn(TProcess& p);
    // A float operation gave a result that is not finite: raises the fault it means when
    // both operands were finite (division by zero, overflow, invalid operation); returns
    // when an operand already was infinite or not a number.
    static void FloatFault(double left, double right, double result, TOpcode op);
    [[noreturn]] static void IntegerDivideByZero();
    // Function entry: the frame for f below SP, receiver slot recv with n arguments,
    // returning to returnPc. Raises for a native function and on stack overflow.
    static void Enter(TProcess& p, TFunction* f, std::uint32_t n, TValue* recv, std::uint32_t* returnPc);
    // A call of f whose plan is not known to be none (ForwardPlan.h): reads the plan at
    // the first call; for a forwarding method with the budget and stack for its
    // instructions up to the native, runs them without dispatch (the frame, the pushes,
    // the native through NativeCall) and then as much of the return as the budget allows,
    // leaving the rest to the loop. Otherwise Enter. Either way the registers, the counter
    // and every count are exactly what running the instructions one by one leaves.
    static void Forward(TProcess& p, TNormalFunction* f, std::uint32_t n, TValue* recv, std::uint32_t* returnPc);
    // A call that ran no byte code: releases the n arguments below slot (SP kept above
    // each one while it is released, for the destructor that may run), leaves SP on slot,
    // whose value is the call's result, and moves on to next.
    static void FinishCall(TProcess& p, TValue* slot, std::uint32_t n, std::uint32_t* next);
};

}  // namespace varno
