// The settings store: lines of key=value from Kernel\Cookies.ini or the user's copy.
#include "startup/Settings.h"

#include <algorithm>

#include "base/Path.h"
#include "resources/SystemPath.h"
#include "runtime/CaseFold.h"
#include "runtime/Kernel.h"

namespace varno {
namespace {

// The key must be followed at once by '=', and letter case is ignored. For example, "env:a"
// matches "ENV:A=1" but neither "env:ab=1" nor a bare "env:a".
bool HasKey(std::string_view line, std::string_view key) {
    return line.size() > key.size() && line[key.size()] == '=' && SameText(line.substr(0, key.size()), key);
}

}  // namespace

TSettings& Settings() { return Kernel().part<TSettings>(); }

void TSettings::Load(std::string_view programDir) {
    LoadFile(HostPath(ResolvePath("Kernel\\Cookies.ini", programDir)));
}

void TSettings::LoadFile(const std::filesystem::path& file) {
    // Cleared first, so a file that cannot be read leaves the store empty rather than stale.
    m_lines.clear();
    const auto bytes = ReadFileBytes(file, kSettingsFileLimit);
    if (!bytes) return;
    std::size_t start = 0;
    while (start < bytes->size()) {
        std::size_t end = bytes->find('\n', start);
        if (end == std::string::npos) end = bytes->size();
        std::string line = bytes->substr(start, end - start);
        // CRLF line ends lose their '\r'. Empty lines are dropped.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) m_lines.push_back(std::move(line));
        start = end + 1;
    }
}

std::string TSettings::Get(std::string_view key) const {
    for (const std::string& line : m_lines) {
        // The first matching line wins, and its value is everything after the first '='.
        if (HasKey(line, key)) return line.substr(key.size() + 1);
    }
    return {};
}

void TSettings::Set(std::string_view key, std::string_view value) {
    // Every earlier line for the key is removed, so the key ends up once, at the end of the store.
    std::erase_if(m_lines, [&](const std::string& line) { return HasKey(line, key); });
    m_lines.push_back(std::string(key) + "=" + std::string(value));
}

}  // namespace varno
