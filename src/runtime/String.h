// Script strings: objects of classes.lang.String whose "_body" member holds a TfString.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/HostObject.h"
#include "runtime/Value.h"

namespace varno {

// The longest text an operation may make (concatenation, repeat); a script that keeps
// doubling a string stops with the run-time error "String too long." long before the
// host runs out of memory.
constexpr std::size_t kMaxStringBytes = std::size_t{64} << 20;

// The body of a string object: the text, bytes in the system's code page. Bodies are
// owned by their string objects' native "_free_body", not by the object's count. The text
// never changes once the body is made (a string that changes gets a new body), so the two
// hashes the hash tables need are computed once, on first use, and kept here.
class TfString final : public THostObject {
public:
    explicit TfString(std::string text);
    ~TfString() override;
    const char* hostClassName() const override { return "TfString"; }

    const std::string& text() const { return m_text; }

    // The 30-bit bucket hash of a string key: every byte c adds c * 70009 * 48828125,
    // wrapping, kept to 30 bits (so the order of the bytes does not matter).
    std::uint32_t bucketHash() const {
        if (!m_hashed) computeHashes();
        return m_bucketHash;
    }
    // A well-mixed 64-bit hash of the text (TextHash), for the tables' index.
    std::uint64_t indexHash() const {
        if (!m_hashed) computeHashes();
        return m_indexHash;
    }

    // How many hash-table entries have this body's text in their index. While there are
    // any, freeing or replacing the body moves StringKeyEpoch, and the tables index
    // their string keys again.
    void addKeyUse() const { ++m_keyUses; }
    void dropKeyUse() const {
        if (m_keyUses > 0) --m_keyUses;
    }
    std::uint32_t keyUses() const { return m_keyUses; }
    // A number no other body of this run has: tells this body from a later one that was
    // given the same block.
    std::uint64_t serial() const { return m_serial; }

private:
    void computeHashes() const;

    std::string m_text;
    std::uint64_t m_serial;
    mutable std::uint64_t m_indexHash = 0;
    mutable std::uint32_t m_bucketHash = 0;
    mutable std::uint32_t m_keyUses = 0;
    mutable bool m_hashed = false;
};

// The bucket hash of TfString::bucketHash for any bytes.
std::uint32_t TextBucketHash(std::string_view text);
// The index hash of TfString::indexHash for any bytes.
std::uint64_t TextHash(std::string_view text);

// Grows whenever the text of a string that a hash table has indexed as a key may have
// changed: its body was freed or a new body replaced it. A table compares it with the
// value it saw when it last indexed its keys.
std::uint64_t StringKeyEpoch();
// Called where a string's body is replaced; a body that is a key's text moves the epoch.
void NoteBodyReplaced(const TfString* old);

// The class classes.lang.String, found at start-up; a value is a string exactly when its
// object's class is this one (not a subclass).
void SetStringClass(TRTTI* cls);
TRTTI* StringClass();

bool IsStringObject(const TfObject* o);
// Inline, so that the usual non-object case costs no call.
inline bool IsStringValue(const TValue& v) {
    return v.tag == tvObject && IsStringObject(FromRef<const TfObject>(v.payload));
}

// A new string object (count 0) whose body holds text. Raises when there is no string
// class. Creating it may destroy a pooled unreferenced string and run its destructor.
TfObject* NewString(std::string_view text);
// The same, taking over text without copying it (a text built for the new string).
TfObject* NewStringFrom(std::string&& text);

// NewString, written into out as tvObject without touching counts (the caller Assigns it).
void MakeStringValue(std::string_view text, TValue& out);
void MakeStringValueFrom(std::string&& text, TValue& out);

// The body of a string object, or null when its "_body" holds no live TfString.
TfString* StringBody(const TfObject* o);

// The text of a string object; the empty text when it has no body.
const std::string& StringText(const TfObject* o);

// Frees a body (the "_free_body" native); null is ignored.
void FreeStringBody(TfString* body);

}  // namespace varno
