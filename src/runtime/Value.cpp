// Value texts, literals, comparison and the negative-count error.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/HostObject.h"
#include "runtime/Messages.h"
#include "runtime/Process.h"
#include "runtime/RTTI.h"
#include "runtime/RuntimeError.h"
#include "runtime/String.h"
#include "runtime/Symbols.h"
#include "runtime/ValueOps.h"

namespace varno {
namespace {

// Bounds the recursion in Text, so a chain of references that leads back to itself ends after
// sixteen nested brackets instead of recursing without end.
constexpr int kMaxRefDepth = 16;  // a reference chain deeper than this prints as "[...]"

// String objects print their own text; any other object prints as its class name, "@" and its id,
// for example "TFoo@12".
std::string ObjectText(const TfObject* o) {
    if (IsStringObject(o)) return StringText(o);
    return o->rtti()->Name() + "@" + std::to_string(o->id());
}

// A null reference prints as "nil"; a reference with no host object behind it still prints as
// "TObject".
std::string NativeText(TRef ref) {
    if (ref == kNullRef) return "nil";
    const THostObject* host = HostFromRef(ref);
    return host != nullptr ? host->hostClassName() : "TObject";
}

// depth counts the references already followed; each reference wraps its target's text in
// brackets, so a reference to a reference to 5 prints as "[[5]]".
std::string Text(const TValue& v, int depth) {
    switch (v.tag) {
        case tvNull: return GetMsg("null");
        case tvInt: return std::to_string(v.asInt());
        case tvFloat: return FloatText(v.asFloat());
        case tvObject: return ObjectText(AsObject(v));
        case tvRef:
            if (depth >= kMaxRefDepth) return "[...]";
            // A payload that does not span a whole TValue inside the heap is not read; it prints
            // as empty brackets.
            if (!IsHeapRange(v.payload, sizeof(TValue))) return "[]";
            // A slot no frame holds any more reads as null, not as what a later call left.
            if (TProcess::IsDeadStackCell(AsCell(v))) {
                // Appended, not "[" + ... + "]": GCC 12 at -O3 warns falsely (-Wrestrict) on that form.
                std::string out = "[";
                out += GetMsg("null");
                out += ']';
                return out;
            }
            {
                std::string out = "[";
                out += Text(*AsCell(v), depth + 1);
                out += ']';
                return out;
            }
        case tvNative: return NativeText(v.payload);
        case tvError: return GetMsg("Error #") + std::to_string(v.asInt());
        case tvUnset: return GetMsg("Variable") + SymbolName(v.asInt());
    }
    // Reached only for a tag outside the cases above, which gets an empty text.
    return std::string();
}

}  // namespace

// 1.5f prints as "1.50000000000000e+00", which gives the digits "150000000000000" and the exponent
// 0. Trailing zeros are trimmed to "15", and the dot goes after one whole digit, giving "1.5".
std::string FloatText(float f) {
    const double d = f;  // widening is exact
    if (std::isnan(d)) return "NAN";
    if (std::isinf(d)) return d < 0 ? "-INF" : "INF";
    if (d == 0.0) return "0";

    // 15 significant digits, rounded: d.dddddddddddddde[+-]xx
    char buffer[64];
    // The magnitude is formatted so the digit string never holds a sign; the minus is added
    // separately below.
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(d));
    std::string digits;
    const char* p = buffer;
    for (; *p != 'e'; ++p) {
        if (*p != '.') digits.push_back(*p);
    }
    const int exponent = std::atoi(p + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    // Built by appending only (GCC 12 misjudges chains of + on strings at -O3).
    std::string out;
    if (d < 0) out.push_back('-');
    // Plain notation covers exponents -5 to 14; beyond that, 1e20 gives the digits "1" and the
    // exponent 20, which prints as "1E20" with no dot.
    if (exponent >= -5 && exponent <= 14) {
        if (exponent >= 0) {
            const auto whole = static_cast<std::size_t>(exponent) + 1;
            // For 100.0 the digits are "1" and whole is 3, so two zeros are padded to make "100";
            // for 1234.5 the dot falls after four digits.
            if (digits.size() <= whole) {
                out.append(digits);
                out.append(whole - digits.size(), '0');
            } else {
                out.append(digits, 0, whole);
                out.push_back('.');
                out.append(digits, whole, std::string::npos);
            }
        } else {
            // For 0.0625 the exponent is -2, so one zero follows "0." before the digits "625",
            // giving "0.0625".
            out.append("0.");
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out.append(digits);
        }
    } else {
        out.append(digits, 0, 1);
        if (digits.size() > 1) {
            out.push_back('.');
            out.append(digits, 1, std::string::npos);
        }
        out.push_back('E');
        out.append(std::to_string(exponent));
    }
    return out;
}

// Starts at depth 0, so the text can show up to sixteen nested references.
std::string ToText(const TValue& v) { return Text(v, 0); }

// Strings come out quoted and other objects as an objectFromID call with their id. An unset value
// gives an empty text; every other value uses its display text.
std::string ToLiteral(const TValue& v) {
    if (v.tag == tvObject) {
        const TfObject* o = AsObject(v);
        if (IsStringObject(o)) return "\"" + StringText(o) + "\"";
        return "objectFromID(" + std::to_string(o->id()) + ")";
    }
    if (v.tag == tvUnset) return std::string();
    return ToText(v);
}

// 0 means equal. For two numbers the sign follows the difference; any pairing of different kinds
// gives 1. Null and unset count as equal to each other.
float Compare(const TValue& a, const TValue& b) {
    switch (a.tag) {
        case tvNull:
        case tvUnset:
            return (b.tag == tvNull || b.tag == tvUnset) ? 0.0f : 1.0f;
        case tvInt:
            if (b.tag == tvInt) {
                const auto diff = static_cast<std::int32_t>(a.payload - b.payload);  // wraps
                return static_cast<float>(diff);
            }
            if (b.tag == tvFloat) return static_cast<float>(static_cast<double>(a.asInt()) - b.asFloat());
            return 1.0f;
        case tvFloat:
            if (b.tag == tvInt) return static_cast<float>(static_cast<double>(a.asFloat()) - b.asInt());
            if (b.tag == tvFloat) return static_cast<float>(static_cast<double>(a.asFloat()) - b.asFloat());
            return 1.0f;
        case tvObject:
            // A string is compared by text with the other value's display text, so the string "5"
            // equals the integer 5.
            if (IsStringObject(AsObject(a))) return ToText(a) == ToText(b) ? 0.0f : 1.0f;
            // Other objects are equal only to the very same object, by payload identity.
            return (b.tag == tvObject && b.payload == a.payload) ? 0.0f : 1.0f;
        default:
            return 1.0f;
    }
}

// The message is the value's display text followed by the negative reference count message.
void ThrowNegativeCount(const TValue& v) {
    throw ERuntimeError(ToText(v) + GetMsg(":negative reference count "));
}

}  // namespace varno
