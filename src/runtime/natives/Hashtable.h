// TAbstractHashtable and its two kinds: the host storage behind the script classes HashTable and LightHashTable.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "runtime/Forward.h"
#include "runtime/HostObject.h"
#include "runtime/Value.h"

namespace varno {

// 32 buckets of entries, each bucket in insertion order, and one iterator. The bucket of a
// key is its 30-bit hash divided by 2^25. The table holds one count on every object it
// stores as a key or a value; what it holds is invisible to the garbage collector unless
// the owning script object's gc_mark method marks it.
//
// What scripts see is defined by the buckets alone: a lookup scans the key's bucket in
// order and takes the first entry whose key is Equal. Scanning is linear in the bucket's
// length, so an index sits beside the buckets and finds that same entry directly: every
// entry that can be Equal to some key is chained under a probe (a hash of what Equal looks
// at: a string's text, a number's value, an object's identity), a lookup walks the chains
// of the probes its key may match, and of the Equal entries in the key's bucket it keeps
// the one inserted first. Equal decides every match, so the index only has to be complete.
class TAbstractHashtable : public THostObject {
public:
    static constexpr int kBuckets = 32;

    struct TEntry {
        TValue key;
        TValue value;
    };

    // Releases every key and value.
    ~TAbstractHashtable() override;

    // The virtual operations, in this order: a key's 30-bit hash, and whether an entry's
    // key (left) is the key being looked for.
    virtual std::uint32_t Hash(const TValue& key) const = 0;
    virtual bool Equal(const TValue& entryKey, const TValue& key) const = 0;

    // The value stored under key, or null when there is none.
    const TValue* get(const TValue& key);
    // Stores a counted copy of key and of value; an existing entry keeps its place and
    // takes the new key and value.
    void put(const TValue& key, const TValue& value);
    // Takes key's entry out: true with its value (the table's count on it handed to the
    // caller, who releases it) when there was one. The key is released.
    bool remove(const TValue& key, TValue& value);
    std::int32_t size() const { return m_count; }

    // The iterator: start designates the first entry (bucket by bucket, each in insertion
    // order); next gives the designated entry's key (null when none) and moves on.
    void startFind();
    bool hasNext() const;
    const TEntry* designated() const;
    void advance();

    // The bucket a key hashes to (0 .. 31).
    std::int32_t bucketOf(const TValue& key) const;

    // Lets the entries' sequence numbers start at next, so that tests see them run out.
    void startSequenceAt(std::uint32_t next) { m_nextSeq = next; }

    // Rounds a 32-bit sum to the 30-bit hash of a tag and a payload.
    static std::uint32_t MixHash(const TValue& key);

protected:
    // What an index chain holds. None: an entry no key is ever Equal to (it is found by
    // no lookup, so it is not chained).
    enum class TProbeKind : std::uint8_t { None, Identity, Text, Number, Nullish, Object };
    struct TProbe {
        TProbeKind kind = TProbeKind::None;
        std::uint64_t hash = 0;
        const TfString* body = nullptr;  // an entry's Text probe: the body whose text it is
    };
    static constexpr int kMaxProbes = 3;

    // The probe an entry holding key is chained under.
    virtual TProbe entryProbe(const TValue& key) const = 0;
    // Every probe under which an entry Equal to key may be chained, key's bucket being
    // bucket; gives how many were written to out (at most kMaxProbes).
    virtual int lookupProbes(const TValue& key, std::int32_t bucket, TProbe* out) const = 0;

    // True when bucket holds an entry chained by its text.
    bool bucketHoldsText(std::int32_t bucket) const { return m_textEntries[static_cast<std::size_t>(bucket)] > 0; }

    static TProbe TextProbe(std::uint64_t textHash, const TfString* body = nullptr) {
        return {TProbeKind::Text, textHash, body};
    }

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    // An entry with its place in the index. Entries are appended to their bucket with a
    // growing sequence number, so within a bucket the entry inserted first has the
    // smallest number. 48 bytes.
    struct TSlot {
        TEntry entry;
        std::uint64_t probe = 0;
        std::uint64_t textSerial = 0;  // Text: the serial of the body counted in textBody
        TRef textBody = 0;             // Text: the body whose key use this entry counts
        std::uint32_t next = kNone;    // next in the index chain, or in the free list
        std::uint32_t seq = 0;
        std::uint8_t bucket = 0;
        TProbeKind kind = TProbeKind::None;
    };

    // The slots, grown with realloc: a large table grows in place (the C library remaps its
    // pages) instead of being copied into a fresh block at every doubling.
    class TSlotStore {
    public:
        TSlotStore() = default;
        TSlotStore(const TSlotStore&) = delete;
        TSlotStore& operator=(const TSlotStore&) = delete;
        ~TSlotStore();
        TSlot& operator[](std::uint32_t i) { return m_data[i]; }
        const TSlot& operator[](std::uint32_t i) const { return m_data[i]; }
        std::uint32_t size() const { return m_size; }
        // Appends a default slot and gives its number; throws std::bad_alloc.
        std::uint32_t append();

    private:
        TSlot* m_data = nullptr;
        std::uint32_t m_size = 0;
        std::uint32_t m_capacity = 0;
    };

    // Lookup: LastBucket := the key's bucket; the slot of the first Equal entry of that
    // bucket, or kNone.
    std::uint32_t lookup(const TValue& key);
    // Chains slot under its key's probe, or takes it out of its chain.
    void link(std::uint32_t slot);
    void unlink(std::uint32_t slot);
    // Re-chains slot when its key now calls for another probe.
    void reprobe(std::uint32_t slot);
    // Gives back the key use a Text-chained slot counts on its body (when that body lives).
    void dropTextUse(TSlot& slot);
    // Chains every entry again (the chain heads grew, or string texts may have changed).
    void rebuildIndex(std::size_t heads);
    // Strings keep their text, but a key's body can be freed or replaced: when that has
    // happened anywhere since the index was built, the text chains are built again.
    void refreshTextChains();
    std::uint32_t newSlot();
    void freeSlot(std::uint32_t slot);
    // Numbers the entries of every bucket again from 0, in their order, when the sequence
    // numbers have run out.
    void renumber();

    std::array<std::vector<std::uint32_t>, kBuckets> m_buckets;  // slots, in bucket order
    std::array<std::uint32_t, kBuckets> m_textEntries{};          // text-chained entries per bucket
    TSlotStore m_slots;
    std::vector<std::uint32_t> m_heads;  // index chain heads; a power of two in size, or empty
    std::uint32_t m_freeSlots = kNone;
    std::uint32_t m_nextSeq = 0;
    std::uint64_t m_textEpoch = 0;
    std::int32_t m_count = 0;
    std::int32_t m_lastBucket = 0;
    std::int32_t m_iterBucket = kBuckets;
    std::int32_t m_iterPosition = -1;
};

// Keys by value: numbers by tag and payload (1 and 1.0 differ), strings by their text.
class THashtable final : public TAbstractHashtable {
public:
    const char* hostClassName() const override { return "THashtable"; }
    std::uint32_t Hash(const TValue& key) const override;
    bool Equal(const TValue& entryKey, const TValue& key) const override;

private:
    TProbe entryProbe(const TValue& key) const override;
    int lookupProbes(const TValue& key, std::int32_t bucket, TProbe* out) const override;
    // The text probe of a string object: its body's hash (with the body, for an entry's
    // probe), or that of the empty text when it has no body.
    static TProbe StringProbe(const TValue& s, bool forEntry);
};

// Keys by identity: the same tag and the same payload.
class TLightHashtable final : public TAbstractHashtable {
public:
    const char* hostClassName() const override { return "TLightHashtable"; }
    std::uint32_t Hash(const TValue& key) const override { return MixHash(key); }
    bool Equal(const TValue& entryKey, const TValue& key) const override {
        return entryKey.tag == key.tag && entryKey.payload == key.payload;
    }

private:
    TProbe entryProbe(const TValue& key) const override;
    int lookupProbes(const TValue& key, std::int32_t bucket, TProbe* out) const override;
};

}  // namespace varno
