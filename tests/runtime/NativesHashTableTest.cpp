// Script hash tables: keys by value and by identity, buckets, the iterator, counts.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>

#include "NativesFixture.h"
#include "runtime/String.h"
#include "runtime/natives/Hashtable.h"

namespace varno {
namespace {

using test::NativesOf;
using test::RoutineOf;

class NativesHashTableTest : public test::TNativesTest {
protected:
    ~NativesHashTableTest() override {
        for (const TValue& t : m_tables) call(RoutineOf(NativesOf("AbstractHashTable"), "_n_destroy"), self(), {t});
    }
    TValue make(const TNativeList& kind) {
        m_tables.push_back(call(RoutineOf(kind, "_n_init"), self()));
        return m_tables.back();
    }
    TValue run(std::string_view name, const TValue& t, std::initializer_list<TValue> more = {}) {
        TNativeRoutine routine = RoutineOf(NativesOf("AbstractHashTable"), name);
        const std::vector<TValue> extra(more);
        switch (extra.size()) {
            case 0: return call(routine, self(), {t});
            case 1: return call(routine, self(), {t, extra[0]});
            default: return call(routine, self(), {t, extra[0], extra[1]});
        }
    }
    std::string text(std::string_view name, const TValue& t, std::initializer_list<TValue> more = {}) {
        return test::TScriptWorld::Describe(run(name, t, more));
    }
    // Every key in iteration order.
    std::string keys(const TValue& t) {
        std::string out;
        run("_n_startFind", t);
        while (ToInt(run("_n_hasNext", t)) != 0) out += ToText(run("_n_nextKey", t)) + ";";
        return out;
    }

    std::vector<TValue> m_tables;
};

TEST_F(NativesHashTableTest, HashesAndBuckets) {
    THashtable* table = new THashtable();
    EXPECT_EQ(table->Hash(TValue::Int(1)), 210047482u);
    EXPECT_EQ(table->bucketOf(TValue::Int(1)), 6);
    EXPECT_EQ(table->Hash(TValue::Float(1.0f)), 260269802u);
    EXPECT_EQ(table->bucketOf(TValue::Float(1.0f)), 7);
    // A string's hash is a sum over its bytes: the order of the bytes does not count.
    EXPECT_EQ(table->Hash(world.string("ab")), 1011593759u);
    EXPECT_EQ(table->Hash(world.string("ba")), 1011593759u);
    EXPECT_EQ(table->bucketOf(world.string("ab")), 30);
    delete table;
}

TEST_F(NativesHashTableTest, HashTableKeysByValue) {
    const TValue t = make(NativesOf("HashTable"));
    run("_n_put", t, {world.string("k"), TValue::Int(1)});
    EXPECT_EQ(text("_n_get", t, {world.string("k")}), "int:1");  // another string, same text
    run("_n_put", t, {TValue::Int(1), world.string("one")});
    EXPECT_EQ(text("_n_get", t, {TValue::Int(1)}), "obj:one");
    // Compare(1, 1.0) is 0, but 1.0 hashes to another bucket.
    EXPECT_EQ(text("_n_get", t, {TValue::Float(1.0f)}), "null:null");
    run("_n_put", t, {TValue::Float(2.5f), TValue::Int(25)});
    EXPECT_EQ(text("_n_get", t, {TValue::Float(2.5f)}), "int:25");
    TfObject* o = world.make(world.objectClass());
    run("_n_put", t, {TValue::Object(o->id()), TValue::Int(7)});
    EXPECT_EQ(text("_n_get", t, {TValue::Object(o->id())}), "int:7");
    EXPECT_EQ(text("_n_size", t), "int:4");
}

TEST_F(NativesHashTableTest, LightHashTableKeysByIdentity) {
    const TValue t = make(NativesOf("LightHashTable"));
    const TValue k = world.string("k");
    run("_n_put", t, {k, TValue::Int(1)});
    EXPECT_EQ(text("_n_get", t, {world.string("k")}), "null:null");
    EXPECT_EQ(text("_n_get", t, {k}), "int:1");
    run("_n_put", t, {TValue::Int(3), TValue::Int(4)});
    EXPECT_EQ(text("_n_get", t, {TValue::Int(3)}), "int:4");
}

TEST_F(NativesHashTableTest, PutReplacesKeyAndValueAndCountsThem) {
    const TValue t = make(NativesOf("HashTable"));
    const TValue v1 = TValue::Object(world.make(world.objectClass())->id());
    const TValue v2 = TValue::Object(world.make(world.objectClass())->id());
    const TValue a = world.string("same");
    const TValue b = world.string("same");
    run("_n_put", t, {a, v1});
    const std::int32_t aCount = AsObject(a)->refCount;
    const std::int32_t v1Count = AsObject(v1)->refCount;
    run("_n_put", t, {b, v2});
    EXPECT_EQ(text("_n_size", t), "int:1");
    EXPECT_EQ(AsObject(a)->refCount, aCount - 1);  // the stored key is now b ...
    EXPECT_EQ(AsObject(v1)->refCount, v1Count - 1);  // ... and the value v2
    EXPECT_EQ(run("_n_get", t, {a}).payload, v2.payload);
    const std::int32_t v2Count = AsObject(v2)->refCount;
    EXPECT_EQ(text("_n_remove", t, {a}), "obj:" + ToText(v2));
    EXPECT_EQ(AsObject(v2)->refCount, v2Count);  // the table's count moved to the result slot
    EXPECT_EQ(text("_n_remove", t, {a}), "null:null");
    EXPECT_EQ(text("_n_size", t), "int:0");
}

TEST_F(NativesHashTableTest, IterationGoesBucketByBucketInInsertionOrder) {
    const TValue t = make(NativesOf("HashTable"));
    run("_n_startFind", t);
    EXPECT_EQ(text("_n_hasNext", t), "int:0");
    EXPECT_EQ(text("_n_nextKey", t), "null:null");
    // Buckets: 1.0 -> 7, 1 -> 6, "ab" -> 30, "ba" -> 30 (after "ab").
    for (const TValue& k : {world.string("ab"), TValue::Float(1.0f), world.string("ba"), TValue::Int(1)}) {
        run("_n_put", t, {k, TValue::Int(0)});
    }
    EXPECT_EQ(keys(t), "1;1;ab;ba;");
    EXPECT_EQ(text("_n_nextKey", t), "null:null");  // past the end
}

TEST_F(NativesHashTableTest, DestroyReleasesKeysAndValues) {
    const TValue t = call(RoutineOf(NativesOf("HashTable"), "_n_init"), self());
    TfObject* o = world.make(world.objectClass());
    const std::int32_t before = o->refCount;
    run("_n_put", t, {TValue::Object(o->id()), TValue::Object(o->id())});
    EXPECT_EQ(o->refCount, before + 2);
    run("_n_destroy", t);
    EXPECT_EQ(o->refCount, before);
    // A destroyed table is left alone by every native.
    EXPECT_EQ(text("_n_get", t, {TValue::Int(1)}), "null:null");
    EXPECT_EQ(text("_n_size", t), "int:0");
    run("_n_put", t, {TValue::Int(1), TValue::Int(2)});
    run("_n_destroy", t);
}

// What a table must be seen to do: the plain bucket scan, with the table's own bucket and
// Equal. The model holds no counts; the test keeps every key alive.
class TBucketScan {
public:
    explicit TBucketScan(const TAbstractHashtable& like) : m_like(like) {}

    std::optional<TValue> get(const TValue& key) const {
        const auto [b, i] = find(key);
        if (i < 0) return std::nullopt;
        return m_buckets[b][static_cast<std::size_t>(i)].second;
    }
    void put(const TValue& key, const TValue& value) {
        const auto [b, i] = find(key);
        if (i < 0) m_buckets[b].emplace_back(key, value);
        else m_buckets[b][static_cast<std::size_t>(i)] = {key, value};
    }
    std::optional<TValue> remove(const TValue& key) {
        const auto [b, i] = find(key);
        if (i < 0) return std::nullopt;
        const TValue value = m_buckets[b][static_cast<std::size_t>(i)].second;
        m_buckets[b].erase(m_buckets[b].begin() + i);
        return value;
    }
    std::size_t size() const {
        std::size_t n = 0;
        for (const auto& bucket : m_buckets) n += bucket.size();
        return n;
    }
    // Every entry in iteration order, as "tag/payload=value;".
    std::string order() const {
        std::string out;
        for (const auto& bucket : m_buckets) {
            for (const auto& [k, v] : bucket) out += Identity(k) + "=" + Identity(v) + ";";
        }
        return out;
    }
    static std::string Identity(const TValue& v) {
        return std::to_string(static_cast<int>(v.tag)) + "/" + std::to_string(v.payload);
    }

private:
    std::pair<std::size_t, int> find(const TValue& key) const {
        const auto b = static_cast<std::size_t>(m_like.bucketOf(key));
        for (std::size_t i = 0; i < m_buckets[b].size(); ++i) {
            if (m_like.Equal(m_buckets[b][i].first, key)) return {b, static_cast<int>(i)};
        }
        return {b, -1};
    }

    const TAbstractHashtable& m_like;
    std::array<std::vector<std::pair<TValue, TValue>>, TAbstractHashtable::kBuckets> m_buckets;
};

// The table's entries in iteration order, as TBucketScan::order gives them.
std::string OrderOf(TAbstractHashtable& table) {
    std::string out;
    for (table.startFind(); table.hasNext(); table.advance()) {
        const TAbstractHashtable::TEntry* e = table.designated();
        out += TBucketScan::Identity(e->key) + "=" + TBucketScan::Identity(e->value) + ";";
    }
    return out;
}

// Keys of every kind that meet one another: integers, floats equal to them (and -0.0,
// NaN, infinities), strings differing in case, strings holding a number's, null's, an
// object's or a host object's text, objects, null, errors and host references.
std::vector<TValue> MixedKeys(test::TScriptWorld& world, std::vector<TValue>& strings) {
    std::vector<TValue> keys;
    for (int i = -2; i <= 40; ++i) {
        keys.push_back(TValue::Int(i));
        keys.push_back(TValue::Float(static_cast<float>(i)));
        strings.push_back(world.string(std::to_string(i)));
    }
    for (const float f : {-0.0f, 2.5f, 16777216.0f, std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity()}) {
        keys.push_back(TValue::Float(f));
    }
    keys.push_back(TValue::Int(16777217));
    keys.push_back(TValue::Int(16777216));
    for (const char* text : {"a", "A", "ab", "Ab", "aB", "ba", "BA", "", "null", "2.5", "THashtable",
                             "TLightHashtable", "0.100000001490116"}) {
        strings.push_back(world.string(text));
    }
    keys.push_back(TValue::Float(0.1f));
    for (int i = 0; i < 3; ++i) {
        const TValue o = TValue::Object(world.make(world.objectClass())->id());
        keys.push_back(o);
        strings.push_back(world.string(ToText(o)));
    }
    keys.push_back(TValue::Null());
    keys.push_back(TValue::Error(0));
    keys.insert(keys.end(), strings.begin(), strings.end());
    // Two strings of each text: another object, the same key.
    for (std::size_t i = 0, n = strings.size(); i < n; i += 3) keys.push_back(world.string(StringText(AsObject(strings[i]))));
    return keys;
}

// Random puts, gets and removes over mixed keys, with string keys changing their text
// between them (a new body, as native_init gives), must match the bucket scan step for
// step: the same value found, the same entry removed, the same iteration order.
TEST_F(NativesHashTableTest, IndexFindsWhatTheBucketScanFinds) {
    std::vector<TValue> strings;
    std::vector<TValue> keys = MixedKeys(world, strings);
    const TNativeRoutine reinit = RoutineOf(NativesOf("classes.lang.String"), "native_init");
    for (const bool light : {false, true}) {
        SCOPED_TRACE(light ? "LightHashTable" : "HashTable");
        const TValue t = make(NativesOf(light ? "LightHashTable" : "HashTable"));
        keys.push_back(t);  // a host reference: never Equal in a HashTable
        auto& table = *NativeOf<TAbstractHashtable>(t);
        table.startSequenceAt(0xFFFFFFFFu - 4000);  // the sequence numbers run out midway
        TBucketScan scan(table);
        std::mt19937 random(17);
        auto describe = [](const std::optional<TValue>& v) { return v ? TBucketScan::Identity(*v) : "none"; };
        for (int step = 0; step < 20000; ++step) {
            const TValue& key = keys[random() % keys.size()];
            const unsigned op = random() % 16;
            if (op < 8) {
                table.put(key, TValue::Int(step));
                scan.put(key, TValue::Int(step));
            } else if (op < 13) {
                const TValue* found = table.get(key);
                ASSERT_EQ(describe(found ? std::optional<TValue>(*found) : std::nullopt), describe(scan.get(key)))
                    << "step " << step << " key " << ToText(key);
            } else if (op < 15) {
                TValue value;
                const bool removed = table.remove(key, value);
                ASSERT_EQ(describe(removed ? std::optional<TValue>(value) : std::nullopt), describe(scan.remove(key)))
                    << "step " << step << " key " << ToText(key);
            } else {
                const TValue& s = strings[random() % strings.size()];
                call(reinit, s, {TValue::Int(static_cast<std::int32_t>('0' + random() % 10))});
            }
            ASSERT_EQ(static_cast<std::size_t>(table.size()), scan.size()) << "step " << step;
            if (step % 500 == 0) {
                ASSERT_EQ(OrderOf(table), scan.order()) << "step " << step;
            }
        }
        EXPECT_EQ(OrderOf(table), scan.order());
        keys.pop_back();
    }
}

// Lookups do not slow down with the table's size: 100,000 string keys go in and are found
// again in well under the time the bucket scan alone needs for a tenth of them.
TEST_F(NativesHashTableTest, ManyStringKeysQuickly) {
    const TValue t = make(NativesOf("HashTable"));
    auto& table = *NativeOf<TAbstractHashtable>(t);
    constexpr int kKeys = 100000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kKeys; ++i) {
        TValue key;
        SetString(key, "key" + std::to_string(i));
        table.put(key, TValue::Int(i));
        Release(key);
    }
    std::int64_t sum = 0;
    for (int i = 0; i < kKeys; ++i) {
        TValue key;
        SetString(key, "key" + std::to_string(i));
        const TValue* value = table.get(key);
        sum += value != nullptr ? value->asInt() : -1'000'000;
        Release(key);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(table.size(), kKeys);
    EXPECT_EQ(sum, std::int64_t{kKeys} * (kKeys - 1) / 2);
    EXPECT_LT(seconds, 3.0);
}

}  // namespace
}  // namespace varno
