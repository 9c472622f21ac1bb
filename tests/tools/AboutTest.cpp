// The About window's data: project parameters, hash identifiers, the banner.
#include <gtest/gtest.h>

#include <map>

#include "runtime/natives/ScriptRandom.h"
#include "support/TestSupport.h"
#include "tools/About.h"

namespace varno {
namespace {

TEST(AboutTest, AnIdentifierIsTheFifthDrawAfterSeedingWithTheHash) {
    for (const std::int32_t hash : {0, 1, 123459876, -1, 0x7FFFFFFF}) {
        // The expected value is computed here: XOR the hash with 123459876, then take five steps
        // of multiplying by 48828125 and keeping the low 30 bits. Negative and maximal hashes go
        // through the same unsigned arithmetic.
        std::uint32_t state = static_cast<std::uint32_t>(hash) ^ 123459876u;
        // The 30-bit mask keeps the state below 2^30, so the cast back to int32 is never negative.
        for (int i = 0; i < 5; ++i) state = (state * 48828125u) & ((1u << 30) - 1);
        EXPECT_EQ(HashIdentifier(hash), static_cast<std::int32_t>(state)) << hash;
    }
    // Seeding with 0 leaves the generator's initial state: the fifth number rnd would draw.
    TScriptRandom random;
    std::uint32_t fifth = 0;
    // Five draws from a fresh TScriptRandom tie the identifier to the generator scripts use.
    for (int i = 0; i < 5; ++i) fifth = random.next();
    EXPECT_EQ(HashIdentifier(0), static_cast<std::int32_t>(fifth));
}

TEST(AboutTest, ShowsTheProjectParametersAndBothIdentifiers) {
    test::TTempDir dir;
    const std::map<std::string, std::string> params = {
        {"title", "Shooter"}, {"version", "2.0"}, {"author", "K"}, {"mail", "k@example.org"},
        {"web", "http://example.org/"}, {"cond", "free"}};
    TAboutSource source;
    // Parameter names that are not in the map read as empty strings.
    source.param = [&](std::string_view name) {
        const auto it = params.find(std::string(name));
        return it == params.end() ? std::string() : it->second;
    };
    source.projectHash = [] { return 42; };
    source.kernelHash = [] { return -7; };
    source.programDir = [&] { return dir.path(); };

    TAboutInfo info = CollectAboutInfo(source);
    EXPECT_EQ(info.title, "Shooter");
    EXPECT_EQ(info.version, "2.0");
    EXPECT_EQ(info.author, "K");
    EXPECT_EQ(info.mail, "k@example.org");
    EXPECT_EQ(info.web, "http://example.org/");
    EXPECT_EQ(info.cond, "free");
    EXPECT_EQ(info.appId, std::to_string(HashIdentifier(42)));
    EXPECT_EQ(info.kerId, std::to_string(HashIdentifier(-7)));
    EXPECT_EQ(info.labelTitle, "Varno System ver 1.23");
    EXPECT_FALSE(info.banner);

    // The two bytes "BM" are enough for the banner to be found; only its file name is checked.
    test::WriteBytes(dir.path() / "Kernel" / "banner.bmp", "BM");
    info = CollectAboutInfo(source);
    ASSERT_TRUE(info.banner);
    EXPECT_EQ(info.banner->filename(), "banner.bmp");
}

TEST(AboutTest, WithoutAProjectEverythingIsEmptyAndTheHashesAreZero) {
    // A default TAboutSource has no callbacks set. Every text comes out empty and both hashes
    // count as 0, so both identifiers equal HashIdentifier(0).
    const TAboutInfo info = CollectAboutInfo({});
    EXPECT_EQ(info.title, "");
    EXPECT_EQ(info.appId, std::to_string(HashIdentifier(0)));
    EXPECT_EQ(info.kerId, info.appId);
}

}  // namespace
}  // namespace varno
