// String objects and their bodies.
#include "runtime/String.h"

#include <cstring>

#include "base/Error.h"
#include "runtime/Kernel.h"
#include "runtime/Mix64.h"
#include "runtime/Object.h"
#include "runtime/RTTI.h"
#include "runtime/ScriptMemory.h"
#include "runtime/Symbols.h"
#include "runtime/ValueOps.h"

namespace varno {
namespace {

// One generation counter for the whole program rather than one per kernel: it only ever
// grows, and a move seen by a table of another kernel costs that table one re-index.
std::uint64_t s_stringKeyEpoch = 0;
// Pre-incremented from 0, so the first body gets serial 1 and no body gets 0.
std::uint64_t s_nextBodySerial = 0;

constexpr std::uint32_t kBucketHashMask = 0x3FFFFFFF;
constexpr std::uint32_t kBucketHashFactor = 70009u * 48828125u;  // wraps, as the hash does

}  // namespace

std::uint32_t TextBucketHash(std::string_view text) {
    // Adding c * F for each byte and keeping 30 bits is the byte sum times F, kept to 30 bits.
    std::uint32_t sum = 0;
    for (const char c : text) sum += static_cast<std::uint8_t>(c);
    // Because only the byte sum is used, "ab" and "ba" (sum 195) land in the same bucket.
    return (sum * kBucketHashFactor) & kBucketHashMask;
}

std::uint64_t TextHash(std::string_view text) {
    // The length is folded into the seed, so texts that differ only in length start from different
    // states.
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ text.size();
    const char* p = text.data();
    std::size_t left = text.size();
    for (; left >= 8; p += 8, left -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        h = Mix64(h ^ word);
    }
    if (left > 0) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, left);
        // At most 7 tail bytes are zero-padded, and the count is put in the top bits: an 11-byte
        // text mixes one full word, then 3 bytes tagged 3 << 59.
        h = Mix64(h ^ word ^ (std::uint64_t{left} << 59));
    }
    return Mix64(h);
}

std::uint64_t StringKeyEpoch() { return s_stringKeyEpoch; }

void NoteBodyReplaced(const TfString* old) {
    if (old != nullptr && old->keyUses() > 0) ++s_stringKeyEpoch;
}

TfString::TfString(std::string t) : m_text(std::move(t)), m_serial(++s_nextBodySerial) {
    // If the charge throws, the constructor fails before liveStrings is counted.
    ChargeScriptMemory(m_text.size());
    ++RuntimeCounters().liveStrings;
}

TfString::~TfString() {
    // The text never changes, so releasing m_text.size() undoes exactly what the constructor
    // charged.
    if (m_keyUses > 0) ++s_stringKeyEpoch;
    ReleaseScriptMemory(m_text.size());
    --RuntimeCounters().liveStrings;
}

// Both hashes are filled in on the same pass, so one m_hashed flag covers both.
void TfString::computeHashes() const {
    m_bucketHash = TextBucketHash(m_text);
    m_indexHash = TextHash(m_text);
    m_hashed = true;
}

void SetStringClass(TRTTI* cls) { Kernel().classes().string = cls; }

TRTTI* StringClass() { return Kernel().classes().string; }

bool IsStringObject(const TfObject* o) {
    const TRTTI* string = Kernel().classes().string;
    // Classes are compared by reference, so a subclass instance is not a string, and nothing is a
    // string before the class is set.
    return string != nullptr && o->cls == string->ref();
}

TfObject* NewString(std::string_view text) { return NewStringFrom(std::string(text)); }

TfObject* NewStringFrom(std::string&& text) {
    TKernelClasses& classes = Kernel().classes();
    if (classes.string == nullptr) throw EVarno("classes.lang.String is not loaded");
    TfObject* o = NewInstance(*classes.string);
    const int body = classes.string->FindMember(kSymBody, classes.stringBodyCache);
    if (body < 0) throw EVarno("classes.lang.String has no member _body");
    // The object holds the new body only as a native reference in its "_body" member.
    SetNative(o->member(body), (new TfString(std::move(text)))->ref());
    return o;
}

void MakeStringValue(std::string_view text, TValue& out) { out = TValue::Object(NewString(text)->id()); }

void MakeStringValueFrom(std::string&& text, TValue& out) {
    out = TValue::Object(NewStringFrom(std::move(text))->id());
}

TfString* StringBody(const TfObject* o) {
    TRTTI* cls = o->rtti();
    const int body = cls->FindMember(kSymBody, Kernel().classes().stringBodyCache);
    if (body < 0) return nullptr;
    const TValue& v = o->members()[body];
    // Any value other than a native one in "_body" yields null rather than being decoded as a
    // body.
    if (v.tag != tvNative) return nullptr;
    return HostFromRef<TfString>(v.payload);
}

const std::string& StringText(const TfObject* o) {
    // The static empty string gives callers a reference that stays valid when there is no body.
    static const std::string empty;
    const TfString* body = StringBody(o);
    return body != nullptr ? body->text() : empty;
}

void FreeStringBody(TfString* body) { delete body; }

}  // namespace varno
