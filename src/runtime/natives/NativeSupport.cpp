// Support operations of the native contract that are not inline.
#include "runtime/natives/NativeSupport.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "runtime/Kernel.h"
#include "runtime/String.h"
#include "services/regex/BRegExp.h"

namespace varno {
namespace {

// Held as a kernel part, so each kernel context has its own regular-expression object.
struct TRegExpPart final : TKernelPart {
    TBRegExp re;
};

}  // namespace

TBRegExp& ScriptRegExp() { return Kernel().part<TRegExpPart>().re; }

std::size_t TextInto(const TValue& v, std::span<char> buffer) {
    // Returning here keeps buffer.size() - 1 from wrapping below zero. For example, a 5-byte text
    // in a 4-byte buffer copies 3 bytes, puts the 0 at index 3 and returns 3.
    if (buffer.empty()) return 0;
    const std::string text = ToText(v);
    const std::size_t length = std::min(text.size(), buffer.size() - 1);
    std::memcpy(buffer.data(), text.data(), length);
    buffer[length] = '\0';
    return length;
}

bool CompareEqual(const TValue& left, const TValue& right) {
    if (IsStringValue(left) && IsStringValue(right)) {
        return StringText(AsObject(left)) == StringText(AsObject(right));
    }
    // Any pair that is not two strings goes to Compare, whose result is 0 for equal operands.
    return Compare(left, right) == 0.0f;
}

}  // namespace varno
