// Script hash tables: buckets, lookup through the index, the iterator, and the two hash functions.
#include "runtime/natives/Hashtable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "base/Error.h"
#include "runtime/Log.h"
#include "runtime/Mix64.h"
#include "runtime/ScriptMemory.h"
#include "runtime/String.h"
#include "runtime/ValueOps.h"
#include "runtime/natives/NativeSupport.h"

namespace varno {
namespace {

constexpr std::uint32_t kHashMask = 0x3FFFFFFF;
constexpr std::uint32_t kBucketSpan = (kHashMask + 1) / TAbstractHashtable::kBuckets;  // 2^25
constexpr std::size_t kFirstHeads = 16;

// Gives up a count the table held while the table is torn down: a count gone wrong
// elsewhere is logged so that the rest is still released.
void ReleaseQuietly(const TValue& v) {
    try {
        Release(v);
    } catch (const EVarno& e) {
        Log(e.what());
    }
}

// The salts keep the probes of different kinds of keys apart.
constexpr std::uint64_t kNumberSalt = 0x6A09E667F3BCC908ull;
constexpr std::uint64_t kObjectSalt = 0xBB67AE8584CAA73Bull;
constexpr std::uint64_t kIdentitySalt = 0x3C6EF372FE94F82Bull;
constexpr std::uint64_t kNullishHash = 0xA54FF53A5F1D36F1ull;

// The probe of an integer key. Neighbouring integers (the usual keys: counters, ids, grid
// cells) get neighbouring chain heads, so that a run of them walks memory in order the
// way an array would; the high half folded into the low one keeps strides apart.
constexpr std::uint64_t IntegerProbe(std::int64_t n, std::uint64_t salt) {
    const auto u = static_cast<std::uint64_t>(n);
    return (u ^ (u >> 16) ^ (u >> 32)) + salt;
}

}  // namespace

// ---- Buckets and entries ----

TAbstractHashtable::~TAbstractHashtable() {
    for (auto& bucket : m_buckets) {
        for (const std::uint32_t slot : bucket) {
            dropTextUse(m_slots[slot]);
            ReleaseQuietly(m_slots[slot].entry.key);
            ReleaseQuietly(m_slots[slot].entry.value);
        }
        ReleaseScriptMemory(bucket.size() * sizeof(TEntry));
    }
}

std::uint32_t TAbstractHashtable::MixHash(const TValue& key) {
    const std::uint32_t tag = static_cast<std::uint8_t>(key.tag);
    return ((tag * 70009u + key.payload * 7000009u) * 48828125u) & kHashMask;
}

std::int32_t TAbstractHashtable::bucketOf(const TValue& key) const {
    const std::uint32_t b = Hash(key) / kBucketSpan;
    return b < kBuckets ? static_cast<std::int32_t>(b) : 0;
}

std::uint32_t TAbstractHashtable::lookup(const TValue& key) {
    m_lastBucket = bucketOf(key);
    if (m_count == 0) return kNone;
    refreshTextChains();
    TProbe probes[kMaxProbes];
    const int n = lookupProbes(key, m_lastBucket, probes);
    const std::size_t mask = m_heads.size() - 1;
    std::uint32_t best = kNone;
    for (int i = 0; i < n; ++i) {
        for (std::uint32_t s = m_heads[probes[i].hash & mask]; s != kNone; s = m_slots[s].next) {
            const TSlot& slot = m_slots[s];
            if (slot.probe != probes[i].hash || slot.kind != probes[i].kind) continue;
            if (slot.bucket != m_lastBucket) continue;
            if (best != kNone && m_slots[best].seq < slot.seq) continue;
            if (Equal(slot.entry.key, key)) best = s;
        }
    }
    return best;
}

const TValue* TAbstractHashtable::get(const TValue& key) {
    const std::uint32_t s = lookup(key);
    return s != kNone ? &m_slots[s].entry.value : nullptr;
}

void TAbstractHashtable::put(const TValue& key, const TValue& value) {
    std::uint32_t s = lookup(key);
    if (s == kNone) {
        auto& bucket = m_buckets[static_cast<std::size_t>(m_lastBucket)];
        ChargeScriptMemory(sizeof(TEntry));
        try {
            if (bucket.size() == bucket.capacity()) bucket.reserve(std::max<std::size_t>(8, bucket.capacity() * 2));
            if (static_cast<std::size_t>(m_count) >= m_heads.size()) {
                rebuildIndex(std::max(kFirstHeads, m_heads.size() * 2));
            }
            s = newSlot();
        } catch (...) {
            ReleaseScriptMemory(sizeof(TEntry));
            throw;
        }
        // Nothing below allocates: the new entry (both cells null) is in place and chained.
        if (m_nextSeq == kNone) renumber();
        TSlot& slot = m_slots[s];
        slot.seq = m_nextSeq++;
        slot.bucket = static_cast<std::uint8_t>(m_lastBucket);
        bucket.push_back(s);
        ++m_count;
        link(s);
    }
    Assign(m_slots[s].entry.key, key);
    reprobe(s);  // the stored key is the new one: a string may have met a number, say
    Assign(m_slots[s].entry.value, value);
}

bool TAbstractHashtable::remove(const TValue& key, TValue& value) {
    const std::uint32_t s = lookup(key);
    if (s == kNone) return false;
    auto& bucket = m_buckets[m_slots[s].bucket];
    const std::uint32_t seq = m_slots[s].seq;
    const auto at = std::lower_bound(bucket.begin(), bucket.end(), seq,
                                     [this](std::uint32_t a, std::uint32_t q) { return m_slots[a].seq < q; });
    bucket.erase(at);
    unlink(s);
    --m_count;
    const TEntry entry = m_slots[s].entry;
    freeSlot(s);
    ReleaseScriptMemory(sizeof(TEntry));
    value = entry.value;
    Release(entry.key);
    return true;
}

// ---- The index ----

TAbstractHashtable::TSlotStore::~TSlotStore() { std::free(m_data); }

std::uint32_t TAbstractHashtable::TSlotStore::append() {
    static_assert(std::is_trivially_copyable_v<TSlot>, "slots move with realloc");
    if (m_size == m_capacity) {
        const std::uint32_t capacity = m_capacity < 8 ? 8 : m_capacity * 2;
        if (capacity <= m_capacity || capacity > kNone / 2) throw std::bad_alloc();
        void* grown = std::realloc(static_cast<void*>(m_data), std::size_t{capacity} * sizeof(TSlot));
        if (grown == nullptr) throw std::bad_alloc();
        m_data = static_cast<TSlot*>(grown);
        m_capacity = capacity;
    }
    new (&m_data[m_size]) TSlot{};
    return m_size++;
}

std::uint32_t TAbstractHashtable::newSlot() {
    if (m_freeSlots != kNone) {
        const std::uint32_t s = m_freeSlots;
        m_freeSlots = m_slots[s].next;
        m_slots[s] = TSlot{};
        return s;
    }
    return m_slots.append();
}

void TAbstractHashtable::renumber() {
    std::uint32_t most = 0;
    for (const auto& bucket : m_buckets) {
        std::uint32_t seq = 0;
        for (const std::uint32_t s : bucket) m_slots[s].seq = seq++;
        most = std::max(most, seq);
    }
    m_nextSeq = most;
}

void TAbstractHashtable::freeSlot(std::uint32_t s) {
    m_slots[s] = TSlot{};
    m_slots[s].next = m_freeSlots;
    m_freeSlots = s;
}

void TAbstractHashtable::link(std::uint32_t s) {
    TSlot& slot = m_slots[s];
    const TProbe probe = entryProbe(slot.entry.key);
    slot.kind = probe.kind;
    slot.probe = probe.hash;
    if (probe.kind == TProbeKind::None) return;
    std::uint32_t& head = m_heads[probe.hash & (m_heads.size() - 1)];
    slot.next = head;
    head = s;
    if (probe.kind != TProbeKind::Text) return;
    ++m_textEntries[slot.bucket];
    if (probe.body != nullptr) {
        probe.body->addKeyUse();
        slot.textBody = probe.body->ref();
        slot.textSerial = probe.body->serial();
    }
}

void TAbstractHashtable::dropTextUse(TSlot& slot) {
    if (slot.textBody == 0) return;
    const TfString* body = HostFromRef<TfString>(slot.textBody);
    if (body != nullptr && body->serial() == slot.textSerial) body->dropKeyUse();
    slot.textBody = 0;
}

void TAbstractHashtable::unlink(std::uint32_t s) {
    TSlot& slot = m_slots[s];
    if (slot.kind == TProbeKind::None) return;
    std::uint32_t* at = &m_heads[slot.probe & (m_heads.size() - 1)];
    while (*at != s) at = &m_slots[*at].next;
    *at = slot.next;
    slot.next = kNone;
    if (slot.kind == TProbeKind::Text) {
        --m_textEntries[slot.bucket];
        dropTextUse(slot);
    }
    slot.kind = TProbeKind::None;
}

void TAbstractHashtable::reprobe(std::uint32_t s) {
    const TProbe probe = entryProbe(m_slots[s].entry.key);
    if (probe.kind == m_slots[s].kind && probe.hash == m_slots[s].probe) return;
    unlink(s);
    link(s);
}

void TAbstractHashtable::rebuildIndex(std::size_t heads) {
    std::vector<std::uint32_t> fresh(heads, kNone);  // the one allocation, before any change
    m_heads.swap(fresh);
    m_textEntries = {};
    for (const auto& bucket : m_buckets) {
        for (const std::uint32_t s : bucket) {
            dropTextUse(m_slots[s]);
            m_slots[s].kind = TProbeKind::None;
            link(s);
        }
    }
    m_textEpoch = StringKeyEpoch();
}

void TAbstractHashtable::refreshTextChains() {
    if (m_textEpoch == StringKeyEpoch()) return;
    // Without text-chained entries there is nothing to redo.
    bool anyText = false;
    for (const std::uint32_t n : m_textEntries) anyText = anyText || n > 0;
    if (anyText) {
        rebuildIndex(m_heads.size());
    } else {
        m_textEpoch = StringKeyEpoch();
    }
}

// ---- The iterator ----

void TAbstractHashtable::startFind() {
    m_iterBucket = 0;
    m_iterPosition = -1;
    advance();
}

bool TAbstractHashtable::hasNext() const { return designated() != nullptr; }

const TAbstractHashtable::TEntry* TAbstractHashtable::designated() const {
    if (m_iterBucket < 0 || m_iterBucket >= kBuckets || m_iterPosition < 0) return nullptr;
    const auto& bucket = m_buckets[static_cast<std::size_t>(m_iterBucket)];
    if (static_cast<std::size_t>(m_iterPosition) >= bucket.size()) return nullptr;
    return &m_slots[bucket[static_cast<std::size_t>(m_iterPosition)]].entry;
}

void TAbstractHashtable::advance() {
    while (m_iterBucket >= 0 && m_iterBucket < kBuckets) {
        ++m_iterPosition;
        if (static_cast<std::size_t>(m_iterPosition) < m_buckets[static_cast<std::size_t>(m_iterBucket)].size()) return;
        m_iterPosition = -1;
        ++m_iterBucket;
    }
}

// ---- Keys by value ----

std::uint32_t THashtable::Hash(const TValue& key) const {
    if (!IsStringValue(key)) return MixHash(key);
    const TfString* body = StringBody(AsObject(key));
    return body != nullptr ? body->bucketHash() : 0;
}

bool THashtable::Equal(const TValue& entryKey, const TValue& key) const { return CompareEqual(entryKey, key); }

namespace {

// Equal numbers meet whatever their kinds: an integer and a float are equal exactly when
// their difference is 0, that is when they are the same real number (both are exact in a
// double). Infinities and NaN are Equal to nothing (their difference is never 0).
bool NumberOf(const TValue& v, double& out) {
    out = v.tag == tvInt ? static_cast<double>(v.asInt()) : static_cast<double>(v.asFloat());
    if (!std::isfinite(out)) return false;
    if (out == 0.0) out = 0.0;  // -0.0 and 0.0 are equal
    return true;
}

std::uint64_t NumberHash(double d) {
    // Whole numbers (every integer key) hash as integers; the range check keeps the cast defined.
    if (d == std::trunc(d) && std::fabs(d) < 9.0e18) return IntegerProbe(static_cast<std::int64_t>(d), kNumberSalt);
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return Mix64(bits ^ kNumberSalt);
}

}  // namespace

TAbstractHashtable::TProbe THashtable::StringProbe(const TValue& s, bool forEntry) {
    const TfString* body = StringBody(AsObject(s));
    if (body == nullptr) return TextProbe(TextHash({}));
    return TextProbe(body->indexHash(), forEntry ? body : nullptr);
}

// Equal on the entry's side (Compare with the entry's key on the left): a string matches
// every key of the same text; a number, every number of the same value; null and unset,
// each other; any other object, itself; references, host objects and errors, nothing.
TAbstractHashtable::TProbe THashtable::entryProbe(const TValue& key) const {
    if (IsStringValue(key)) return StringProbe(key, true);
    double d;
    switch (key.tag) {
        case tvInt:  // the probe NumberHash gives its (whole) value, without the double
            return {TProbeKind::Number, IntegerProbe(key.asInt(), kNumberSalt)};
        case tvFloat:
            if (NumberOf(key, d)) return {TProbeKind::Number, NumberHash(d)};
            return {};
        case tvNull:
        case tvUnset:
            return {TProbeKind::Nullish, kNullishHash};
        case tvObject:
            return {TProbeKind::Object, Mix64(key.payload ^ kObjectSalt)};
        default:
            return {};
    }
}

// A string key meets only strings. Any other key meets the entries of its own kind above
// and, when its bucket holds strings, the strings whose text is its text.
int THashtable::lookupProbes(const TValue& key, std::int32_t bucket, TProbe* out) const {
    if (IsStringValue(key)) {
        out[0] = StringProbe(key, false);
        return 1;
    }
    int n = 0;
    const TProbe own = entryProbe(key);
    if (own.kind != TProbeKind::None) out[n++] = own;
    if (bucketHoldsText(bucket)) out[n++] = TextProbe(TextHash(ToText(key)));
    return n;
}

// ---- Keys by identity ----

TAbstractHashtable::TProbe TLightHashtable::entryProbe(const TValue& key) const {
    if (key.tag == tvInt) return {TProbeKind::Identity, IntegerProbe(key.asInt(), kIdentitySalt)};
    const std::uint64_t identity = (std::uint64_t{static_cast<std::uint8_t>(key.tag)} << 32) | key.payload;
    return {TProbeKind::Identity, Mix64(identity ^ kIdentitySalt)};
}

int TLightHashtable::lookupProbes(const TValue& key, std::int32_t, TProbe* out) const {
    out[0] = entryProbe(key);
    return 1;
}

}  // namespace varno
