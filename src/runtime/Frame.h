// TFrame: the record a call writes on a process stack, and the stack's address arithmetic.
#pragma once

#include <cstdint>
#include <cstring>

#include "runtime/Value.h"

namespace varno {

// A frame as it lies on the stack from its base BP upward. Local k is the slot at
// BP - 8k, so local 0 is the record's first slot and further locals lie below the base.
// Every address in the record is a 32-bit heap reference; 0 means none.
struct TFrame {
    TValue local0;
    TRef function;       // the TFunction being run; 0 for a process running class code
    TRef returnAddress;  // the instruction after the call; 0 in the bottom frame
    std::int32_t argCount;
    TRef receiverSlot;   // the slot that holds the receiver (later the returned value)
    TRef callerBase;     // the caller's frame base; 0 in the bottom frame
    std::int32_t position[3];  // position registers at the time of the call

    TValue* locals() { return &local0; }
    TValue& local(std::int32_t k) { return (&local0)[-k]; }
    TValue* receiver() const { return FromRef<TValue>(receiverSlot); }
    // Argument i (0-based) lies just below the receiver slot.
    TValue& argument(std::int32_t i) const { return receiver()[-1 - i]; }
    TFrame* caller() const { return callerBase != 0 ? FromRef<TFrame>(callerBase) : nullptr; }
};
static_assert(sizeof(TFrame) == 40, "a frame record is 40 bytes: local 0 and eight words");

// Bytes a bottom frame takes besides its arguments and locals: the receiver slot and the
// record (the record's local-0 slot counts as the first local).
constexpr std::int32_t kBottomFrameBytes = 48;

// A call must leave at least this many bytes between its new stack top and the stack's
// start, or it raises "Stack Overflow.".
constexpr std::int32_t kStackReserve = 100;

// Whether a call from stack top sp into a function with locals local slots leaves the
// reserve above stackBase (the address of the stack block's first byte).
inline bool FrameFits(const TValue* sp, std::int32_t locals, std::intptr_t stackBase) {
    const std::intptr_t top = reinterpret_cast<std::intptr_t>(sp) - static_cast<std::intptr_t>(sizeof(TFrame)) -
                              8 * (static_cast<std::intptr_t>(locals) - 1);
    return top - stackBase >= kStackReserve;
}

// Function entry: writes the record of a new frame just below the caller's stack top sp
// (FrameFits checked) for a call made in frame caller, copies the three position
// registers into it and sets the locals to null. The callee then runs with BP = the
// frame, THIS = receiver and SP = EntryTop. The one frame push of the interpreter: its
// dispatch loop and its slow paths both enter functions through it.
inline TFrame* PushFrame(TValue* sp, TRef function, std::int32_t locals, TRef returnAddress, std::uint32_t argCount,
                         TValue* receiver, TFrame* caller, const std::int32_t* position) {
    auto* frame = reinterpret_cast<TFrame*>(reinterpret_cast<std::uint8_t*>(sp) - sizeof(TFrame));
    frame->function = function;
    frame->returnAddress = returnAddress;
    frame->argCount = static_cast<std::int32_t>(argCount);
    frame->receiverSlot = RefOf(receiver);
    frame->callerBase = RefOf(caller);
    std::memcpy(frame->position, position, sizeof frame->position);
    // Null slots written as whole words (a TValue temporary here costs a spill per local).
    constexpr std::uint64_t kNullWord = 0;
    static_assert(static_cast<std::uint8_t>(tvNull) == 0, "a null value is the all-zero word");
    for (std::int32_t k = 0; k < locals; ++k) {
        std::memcpy(static_cast<void*>(&frame->local(k)), &kNullWord, sizeof kNullWord);
    }
    return frame;
}

// The callee's stack top after PushFrame: its last local.
inline TValue* EntryTop(TFrame* frame, std::int32_t locals) { return frame->locals() - (locals - 1); }

}  // namespace varno
