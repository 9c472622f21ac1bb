// A method that only hands its receiver's fields and its arguments to a native and
// returns (Array.get, Array.add, String.length ...), read once from its code so that a
// call can run the native without dispatching each instruction of the method.
#pragma once

#include <cstdint>

namespace varno {

class TCompiledInfo;
class TNormalFunction;

// Where one argument of the native comes from.
enum class TForwardSource : std::uint8_t {
    Member,    // PushThis_SMemberValPtr_Deref: a member of the receiver
    Argument,  // ArgValPtr_Deref: an argument of the method (null beyond those passed)
    Constant,  // Push: a constant that is no reference
};

// What the method returns after the native.
enum class TForwardTail : std::uint8_t {
    Result,    // Ret: the native's result
    Receiver,  // Pop [Point] PushThis Ret: the receiver
};

// The method's code read as
//   [Point] PushThis {argument pushes} NativeCall k f   then   Ret | Pop [Point] PushThis Ret
// Addresses point into the code block the plan was made for.
struct TForwardPlan {
    static constexpr int kMaxArguments = 4;
    enum class TState : std::uint8_t { Unknown, None, Forward };

    TState state = TState::Unknown;
    const TCompiledInfo* code = nullptr;  // the block read; another block is read again
    const std::uint32_t* point = nullptr; // the Point before PushThis, or null
    std::uint8_t argumentCount = 0;
    TForwardSource sources[kMaxArguments] = {};
    const std::uint32_t* arguments[kMaxArguments] = {};  // each push instruction
    const std::uint32_t* nativeCall = nullptr;
    std::int32_t prefix = 0;  // instructions up to and including NativeCall
    TForwardTail tail = TForwardTail::Result;
};

// Reads f's code (again when it changed since the last reading) into f's plan.
void ReadForwardPlan(TNormalFunction& f);

}  // namespace varno
