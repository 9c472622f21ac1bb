// Natives of classes.lang.Object that reach the host: output, keys, processes, globals, debugging, time.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/Text.h"
#include "runtime/Clock.h"
#include "runtime/Function.h"
#include "runtime/Kernel.h"
#include "runtime/Log.h"
#include "runtime/NativeRegistry.h"
#include "runtime/Process.h"
#include "runtime/Trap.h"
#include "runtime/input/Keyboard.h"
#include "runtime/natives/CoreNatives.h"
#include "runtime/natives/NativeSupport.h"

namespace varno {
namespace {

// The clock getTime counts from: it starts with the program.
TSteadyClock g_systemClock;

// print(x): the text on standard output (as UTF-8, one line), to the debugger's console
// and to the log with the calling process's trace.
void NativePrint(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    if (!call.has(1)) return;
    const std::string text = ToText(call.arg(1));
    std::string line = SjisToUtf8(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    ActiveDebugger().printed(text);
    if (const TProcess* process = CurrentProcess()) {
        LogWithTrace(text, process->Trace());
    } else {
        Log(text);
    }
}

// getkey(): a new frame of key polls. getkey(k): the held count of key k (a code outside
// 0 .. 255 reads key 0).
void NativeGetKey(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    if (!call.has(1)) {
        Keyboard().newFrame();
        return;
    }
    const float f = ToFloat(call.arg(1));
    const std::int32_t code = f >= 0.0f && f < 256.0f ? static_cast<std::int32_t>(f) : 0;
    call.setInt(Keyboard().poll(code));
}

void NativeSuspend(TValue*, std::int32_t, std::int32_t) {
    if (TProcess* process = CurrentProcess()) process->Suspend();
}

void NativeCurrentProcess(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    if (TProcess* process = CurrentProcess()) {
        call.setNative(process);
    } else {
        call.setNull();
    }
}

// getGlobal(name): a copy of the "$" global's value (made when absent), else 0.
void NativeGetGlobal(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    if (!call.has(1)) return;
    if (const TValue* cell = GlobalCell(ToText(call.arg(1)))) {
        call.assignOrNull(cell);
    } else {
        call.setInt(0);
    }
}

void NativeSetGlobal(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    if (!call.has(2)) return;
    SetGlobal(ToText(call.arg(1)), call.arg(2));
}

// breakExec(): the debugger budget runs out and this run stops after the call, so the
// debugger pause begins.
void NativeBreakExec(TValue*, std::int32_t, std::int32_t) {
    ProcessGlobals().stepBudget = 0;
    if (TProcess* process = CurrentProcess()) process->Suspend();
}

// currentFunc(): the name of the function that called it; nothing in class code.
void NativeCurrentFunc(TValue* slot, std::int32_t n, std::int32_t) {
    const TProcess* process = CurrentProcess();
    const TFunction* function = process != nullptr ? process->currentFunction() : nullptr;
    if (function != nullptr) TNativeCall(slot, n).setString(function->NameText());
}

void NativeErrorValue(TValue* slot, std::int32_t n, std::int32_t) { TNativeCall(slot, n).setError(0); }

// getTime(): milliseconds since the system started, as a wrapping 32-bit counter.
void NativeGetTime(TValue* slot, std::int32_t n, std::int32_t) {
    IClock* clock = Kernel().host().clock;
    const double ms = (clock != nullptr ? clock : &g_systemClock)->nowMs();
    const auto ticks = static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms > 0.0 ? ms : 0.0));
    TNativeCall(slot, n).setInt(static_cast<std::int32_t>(ticks));
}

}  // namespace


void RegisterObjectNatives(TNativeRegistry& natives) {
    constexpr std::string_view kObject = "classes.lang.Object";
    natives.add(kObject, "print", NativePrint);
    natives.add(kObject, "getkey", NativeGetKey);
    natives.add(kObject, "suspend", NativeSuspend);
    natives.add(kObject, "currentProcess", NativeCurrentProcess);
    natives.add(kObject, "getGlobal", NativeGetGlobal);
    natives.add(kObject, "setGlobal", NativeSetGlobal);
    natives.add(kObject, "breakExec", NativeBreakExec);
    natives.add(kObject, "currentFunc", NativeCurrentFunc);
    natives.add(kObject, "_n_errorValue", NativeErrorValue);
    natives.add(kObject, "getTime", NativeGetTime);
}

}  // namespace varno
