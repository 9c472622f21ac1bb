// The About window's data, gathered from the project and the two hash codes.
#include "tools/About.h"

#include <system_error>

#include "base/Path.h"

namespace varno {
namespace {

constexpr std::uint32_t kSeedMask = 123459876;  // what seeding mixes into the state
constexpr std::uint32_t kMultiplier = 48828125;
constexpr std::uint32_t kRange = 1u << 30;

}  // namespace

std::int32_t HashIdentifier(std::int32_t hash) {
    // Seeded as the page hash seeds it: the state is the seed exclusive-or the mask.
    std::uint32_t state = static_cast<std::uint32_t>(hash) ^ kSeedMask;
    for (int i = 0; i < 5; ++i) state = (state * kMultiplier) & (kRange - 1);
    return static_cast<std::int32_t>(state);
}

TAboutInfo CollectAboutInfo(const TAboutSource& source) {
    const auto param = [&](std::string_view name) { return source.param ? source.param(name) : std::string(); };
    TAboutInfo info;
    info.title = param("title");
    info.version = param("version");
    info.author = param("author");
    info.mail = param("mail");
    info.web = param("web");
    info.cond = param("cond");
    info.appId = std::to_string(HashIdentifier(source.projectHash ? source.projectHash() : 0));
    info.kerId = std::to_string(HashIdentifier(source.kernelHash ? source.kernelHash() : 0));
    info.labelTitle = "Varno System ver 1.23";
    const std::filesystem::path dir = source.programDir ? source.programDir() : std::filesystem::path();
    const std::filesystem::path banner = HostPath("Kernel\\banner.bmp", dir);
    std::error_code error;
    if (std::filesystem::is_regular_file(banner, error)) info.banner = banner;
    return info;
}

}  // namespace varno
