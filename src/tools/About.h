// The About window's contents: the project's parameters, the two hash identifiers and the banner.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace varno {

// Where the About window gets its data. The project manager and start-up own it; the app
// connects them. Missing callbacks count as an empty parameter and a hash of 0.
struct TAboutSource {
    std::function<std::string(std::string_view name)> param;  // a project parameter ("" when unset)
    std::function<std::int32_t()> projectHash;                // the project's hash code
    std::function<std::int32_t()> kernelHash;                 // the kernel's hash code (boot)
    std::function<std::filesystem::path()> programDir;        // for Kernel\banner.bmp
};

// What the window shows, taken afresh each time it is activated. Texts are Shift-JIS.
struct TAboutInfo {
    std::string title;    // LTitle: parameter "title"
    std::string version;  // LVer: "version"
    std::string author;   // LAuth: "author"
    std::string mail;     // LMail: "mail"
    std::string web;      // LWeb: "web" (clicking it opens the address)
    std::string cond;     // LCond: "cond" (the licence conditions)
    std::string appId;    // the project hash's identifier, decimal
    std::string kerId;    // the kernel hash's identifier, decimal
    std::string labelTitle;                   // "Varno System ver 1.23"
    std::optional<std::filesystem::path> banner;  // Kernel\banner.bmp when it exists
};

TAboutInfo CollectAboutInfo(const TAboutSource& source);

// The identifier of a hash code: the fifth number the script's random generator draws
// after being seeded with the hash. It is drawn from a generator of its own, so showing
// the window leaves the game's random numbers alone.
std::int32_t HashIdentifier(std::int32_t hash);

}  // namespace varno
