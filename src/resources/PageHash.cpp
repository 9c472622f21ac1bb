// File hash codes drawn from the script's random generator, and their sum over a tree.
#include "resources/PageHash.h"

#include <algorithm>

#include "base/Path.h"
#include "resources/SystemPath.h"
#include "runtime/Log.h"

namespace varno {
namespace {

constexpr std::uint32_t kSeedMask = 123459876;  // 0x75BD924
constexpr std::uint32_t kMultiplier = 48828125;
constexpr std::uint32_t kRange = 1u << 30;

std::uint32_t Next(std::uint32_t& state) {
    state = (state * kMultiplier) & (kRange - 1);
    return state;
}

// A uniform integer below m (m >= 1), rejecting the draws beyond the last whole bucket.
std::uint32_t Below(std::uint32_t& state, std::uint32_t m) {
    const std::uint32_t d = kRange / m;
    std::uint32_t q;
    do {
        q = Next(state) / d;
    } while (q >= m);
    return q;
}

// The generator's n-th state after s is s * kMultiplier^n (mod 2^30).
constexpr std::uint32_t Power(int n) {
    std::uint32_t r = 1;
    for (int i = 0; i < n; ++i) r *= kMultiplier;
    return r;
}

// What one byte draws from the generator reseeded with `seed`: one draw passed over, a
// count k of 1 to 3 (Below 3, plus one), then k draws summed; `state` is left after the
// last. The draws are products of the seed rather than a chain, so that the bytes of a
// file overlap; a rejected count draw (only 2^30 - 1) takes the generator's own way.
inline std::uint32_t ByteDraws(std::uint32_t seed, std::uint32_t& state) {
    constexpr std::uint32_t kMask = kRange - 1;
    constexpr std::uint32_t kThird = kRange / 3;
    const std::uint32_t s2 = (seed * Power(2)) & kMask;
    if (s2 >= 3 * kThird) [[unlikely]] {
        state = seed;
        Next(state);
        const std::uint32_t k = Below(state, 3) + 1;
        std::uint32_t sum = 0;
        for (std::uint32_t j = 0; j < k; ++j) sum += Next(state);
        return sum;
    }
    // k - 1 is random, so the choice goes through masks rather than branches.
    const std::uint32_t q = s2 / kThird;  // k - 1
    const std::uint32_t two = 0u - static_cast<std::uint32_t>(q >= 1);
    const std::uint32_t three = 0u - static_cast<std::uint32_t>(q >= 2);
    const std::uint32_t s3 = (seed * Power(3)) & kMask;
    const std::uint32_t s4 = (seed * Power(4)) & kMask;
    const std::uint32_t s5 = (seed * Power(5)) & kMask;
    state = (s3 & ~two) | (s4 & two & ~three) | (s5 & three);
    return s3 + (s4 & two) + (s5 & three);
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

std::int32_t PageHashCode(std::string_view path, std::uint32_t& randomState) {
    if (EndsWith(path, ".dll") || EndsWith(path, ".mid")) return 0;
    const auto bytes = ReadFileBytes(HostPath(path));
    if (!bytes) return 0;
    Log("hashCode .." + std::string(path));
    // Every byte reseeds the generator, so the bytes' draws do not depend on each other.
    std::uint32_t sum = 0;
    std::uint32_t state = randomState;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes->data());
    for (std::size_t i = 0; i < bytes->size(); ++i) {
        sum += ByteDraws((static_cast<std::uint32_t>(data[i]) * static_cast<std::uint32_t>(i)) ^ kSeedMask, state);
    }
    randomState = state;
    return static_cast<std::int32_t>(sum);
}

void TPageFileEnum::Visit(TResource& node) {
    const std::string& src = node.Src();
    if (src.empty()) return;
    const bool known = std::any_of(m_files.begin(), m_files.end(), [&](const std::string& f) { return f == src; });
    if (!known) m_files.push_back(src);
}

std::int32_t TPageFileEnum::HashSum(std::uint32_t& randomState) const {
    std::uint32_t sum = 0;
    for (const std::string& file : m_files) sum += static_cast<std::uint32_t>(PageHashCode(file, randomState));
    return static_cast<std::int32_t>(sum);
}

}  // namespace varno
