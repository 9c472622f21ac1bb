// Natives of classes.lang.String: byte and character operations on Shift-JIS text, and split.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"
#include "runtime/ElementList.h"
#include "runtime/Kernel.h"
#include "runtime/Messages.h"
#include "runtime/NativeRegistry.h"
#include "runtime/Object.h"
#include "runtime/RTTI.h"
#include "runtime/RuntimeError.h"
#include "runtime/ScriptMemory.h"
#include "runtime/String.h"
#include "runtime/Symbols.h"
#include "runtime/natives/CoreNatives.h"
#include "runtime/natives/NativeSupport.h"
#include "runtime/natives/SplitText.h"
#include "services/regex/BRegExp.h"

namespace varno {
namespace {

// The receiver's text: a string's own text without a copy, any other value's ToText in
// scratch. The view stays valid while the native runs (the receiver is held by the stack).
std::string_view ReceiverText(const TValue& receiver, std::string& scratch) {
    if (IsStringValue(receiver)) return StringText(AsObject(receiver));
    scratch = ToText(receiver);
    return scratch;
}

// The copy rule of the substring natives: start clamped into 0 .. length, count (taken from
// the unclamped values) clamped into 0 .. length - start.
std::string_view CopyRule(std::string_view text, std::int64_t start, std::int64_t count) {
    const auto length = static_cast<std::int64_t>(text.size());
    if (length == 0) return {};
    const std::int64_t s = std::clamp<std::int64_t>(start, 0, length);
    const std::int64_t c = std::clamp<std::int64_t>(count, 0, length - s);
    return text.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(c));
}

// Character position k as a byte offset: whole characters are stepped over from the
// start, two bytes for a lead byte (0x80 .. 0x9F, 0xE0 .. 0xFF), until k characters are
// passed or the text ends. A lead byte at the very end steps one past it.
std::int64_t CharacterOffset(std::string_view text, std::int64_t k) {
    std::int64_t offset = 0;
    const auto length = static_cast<std::int64_t>(text.size());
    for (std::int64_t passed = 0; passed < k && offset < length; ++passed) {
        offset += IsLeadByte(static_cast<unsigned char>(text[static_cast<std::size_t>(offset)])) ? 2 : 1;
    }
    return offset;
}

// Stores a new String holding text as the result, taking the text over (the text's one
// allocation becomes the body's). Making it may destroy a pooled string and run its
// destructor, which must not eat the debugger's budget.
void SetStringResult(TNativeCall& call, std::string&& text) {
    TKeepStepBudget keep;
    TValue s;
    MakeStringValueFrom(std::move(text), s);
    call.assign(s);
}

// The text of v: a string's own text without a copy, any other value's ToText in scratch.
std::string_view TextOf(const TValue& v, std::string& scratch) { return ReceiverText(v, scratch); }

void NativeFreeBody(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    if (call.has(1)) FreeStringBody(NativeOf<TfString>(call.arg(1)));
}

// native_init(code): the receiver's body becomes the one byte code (low 8 bits).
void NativeInit(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    TfObject* self = call.receiverObject();
    if (!call.has(1) || self == nullptr) return;
    static std::int32_t cache = 0;
    const int body = self->rtti()->FindMember(kSymBody, cache);
    if (body < 0) return;
    const char byte = static_cast<char>(ToInt(call.arg(1)) & 0xFF);
    TValue& cell = self->member(body);
    // The string's text changes: hash tables that indexed the old text look again.
    if (cell.tag == tvNative) NoteBodyReplaced(HostFromRef<TfString>(cell.payload));
    SetNative(cell, (new TfString(std::string(1, byte)))->ref());
}

void NativeStrcat(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    if (!call.has(1)) return;
    std::string scratch;
    std::string tailScratch;
    const std::string_view text = ReceiverText(call.receiver(), scratch);
    const std::string_view tail = TextOf(call.arg(1), tailScratch);
    if (text.size() + tail.size() > kMaxStringBytes) throw ERuntimeError(GetMsg("String too long."));
    std::string joined;
    joined.reserve(text.size() + tail.size());
    joined.append(text).append(tail);
    SetStringResult(call, std::move(joined));
}

// native_repeat(n): the text n times (nothing for n < 1), built once; "String too long."
// before anything is built when the result would pass the string limit.
void NativeRepeat(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    std::string scratch;
    const std::string_view text = ReceiverText(call.receiver(), scratch);
    const std::int32_t times = call.has(1) ? ToInt(call.arg(1)) : 0;
    if (times < 1 || text.empty()) {
        SetStringResult(call, std::string());
        return;
    }
    if (text.size() > kMaxStringBytes / static_cast<std::size_t>(times)) {
        throw ERuntimeError(GetMsg("String too long."));
    }
    CheckScriptMemory(text.size() * static_cast<std::size_t>(times));
    std::string repeated;
    repeated.reserve(text.size() * static_cast<std::size_t>(times));
    for (std::int32_t i = 0; i < times; ++i) repeated.append(text);
    SetStringResult(call, std::move(repeated));
}

// native_substring(start [, end]): bytes start .. end - 1 by the copy rule.
void NativeSubstring(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    if (!call.has(1)) return;
    std::string scratch;
    const std::string_view text = ReceiverText(call.receiver(), scratch);
    const std::int64_t start = ToInt(call.arg(1));
    const std::int64_t end = call.has(2) ? ToInt(call.arg(2)) : static_cast<std::int64_t>(text.size());
    SetStringResult(call, std::string(CopyRule(text, start, end - start)));
}

// _n_wsubstring(start [, end]): as substring, in characters; end defaults to the byte length.
void NativeWSubstring(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    if (!call.has(1)) return;
    std::string scratch;
    const std::string_view text = ReceiverText(call.receiver(), scratch);
    const std::int64_t end = call.has(2) ? ToInt(call.arg(2)) : static_cast<std::int64_t>(text.size());
    const std::int64_t to = CharacterOffset(text, end);
    const std::int64_t from = CharacterOffset(text, ToInt(call.arg(1)));
    SetStringResult(call, std::string(CopyRule(text, from, to - from)));
}

void NativeLength(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    std::string scratch;
    call.setInt(static_cast<std::int32_t>(ReceiverText(call.receiver(), scratch).size()));
}

// _n_wlength(): characters, counting every byte from 0x80 up (half-width katakana too) as
// the lead of a two-byte character.
void NativeWLength(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    std::string scratch;
    const std::string_view text = ReceiverText(call.receiver(), scratch);
    std::int32_t count = 0;
    for (std::size_t offset = 0; offset < text.size(); ++count) {
        offset += static_cast<unsigned char>(text[offset]) >= 0x80 ? 2 : 1;
    }
    call.setInt(count);
}

// native_charAt(i): the byte at i (0 .. 255); outside the text nothing is stored, so the
// receiver is the result.
void NativeCharAt(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    if (!call.has(1)) return;
    std::string scratch;
    const std::string_view text = ReceiverText(call.receiver(), scratch);
    const std::int32_t i = ToInt(call.arg(1));
    if (i >= 0 && static_cast<std::size_t>(i) < text.size()) {
        call.setInt(static_cast<unsigned char>(text[static_cast<std::size_t>(i)]));
    }
}

// Bytes as pattern escapes "\xHH".
std::string HexEscapes(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        out += "\\x";
        out += kDigits[u >> 4];
        out += kDigits[u & 15];
    }
    return out;
}

// _n_split([separator [, limit]]): a new Array of the pieces, built by the script code
// "$_2=new Array();$_2._setBody($_1);" around a host list handed over in "$_1".
void NativeSplit(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    std::string separator = ",";
    if (call.has(1) && call.arg(1).tag != tvNull) separator = ToText(call.arg(1));
    const std::int32_t limit = call.has(2) ? ToInt(call.arg(2)) : 0;
    std::string scratch;
    // The pieces are made before any string is: a destructor run by making one could use
    // the shared regular-expression instance.
    std::vector<std::string> pieces = SplitText(ReceiverText(call.receiver(), scratch), separator, limit);

    auto* list = new TElementList();
    {
        TKeepStepBudget keep;
        for (std::string& piece : pieces) {
            TValue s;
            MakeStringValueFrom(std::move(piece), s);
            list->add(s);
        }
    }
    SetGlobal("$_1", TValue::Native(list->ref()));
    SetGlobal("$_2", TValue::Null());
    Eval("$_2=new Array();$_2._setBody($_1);");
    const TValue* made = GlobalCell("$_2");
    if (made == nullptr || made->tag != tvObject) {
        delete list;  // no array took it
        call.setNull();
        return;
    }
    call.assign(*made);
}

}  // namespace

std::vector<std::string> SplitText(std::string_view text, std::string separator, int limit) {
    if (separator.empty()) separator.push_back(',');
    // The first non-word character is made literal, as "s/\W/\\$&/" does with a backslash.
    // A double-byte character is taken whole and written as two \xHH escapes: a backslash
    // before its lead byte would leave its second byte (0x5C in many kanji, "[" or "|" in
    // others) to act on the pattern.
    for (std::size_t i = 0; i < separator.size(); ++i) {
        const auto c = static_cast<unsigned char>(separator[i]);
        const bool word = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        if (word) continue;
        if (IsLeadByte(c) && i + 1 < separator.size()) {
            separator.replace(i, 2, HexEscapes(std::string_view(separator).substr(i, 2)));
        } else {
            separator.insert(i, 1, '\\');
        }
        break;
    }
    TBRegExp& re = ScriptRegExp();
    std::vector<std::string> pieces;
    if (text.empty()) return pieces;
    std::string pattern;
    pattern.reserve(separator.size() + 2);
    pattern.append(1, '/').append(separator).append(1, '/');
    const int count = re.split(pattern, text, limit);
    pieces.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) pieces.push_back(re.item(i));
    return pieces;
}

void RegisterStringNatives(TNativeRegistry& natives) {
    constexpr std::string_view kString = "classes.lang.String";
    natives.add(kString, "_free_body", NativeFreeBody);
    natives.add(kString, "native_init", NativeInit);
    natives.add(kString, "native_strcat", NativeStrcat);
    natives.add(kString, "native_substring", NativeSubstring);
    natives.add(kString, "_n_wsubstring", NativeWSubstring);
    natives.add(kString, "native_length", NativeLength);
    natives.add(kString, "_n_wlength", NativeWLength);
    natives.add(kString, "native_charAt", NativeCharAt);
    natives.add(kString, "_n_split", NativeSplit);
    natives.add(kString, "native_repeat", NativeRepeat);
}

}  // namespace varno
