// TSettings: the settings store (Kernel\Cookies.ini, or the user's), key=value lines kept in memory for the run.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Kernel.h"

namespace varno {

// Read once at start. Keys compare without regard to letter case. Changes are not written
// back: they last for the run.
class TSettings final : public TKernelPart {
public:
    // Reads Kernel\Cookies.ini under programDir (a system path); a missing file is empty.
    void Load(std::string_view programDir);
    // Reads the store from file (a host path): an installed copy keeps it in the user's
    // configuration directory. A missing file is empty.
    void LoadFile(const std::filesystem::path& file);

    // The value of the first line "key=value"; "" when there is none.
    std::string Get(std::string_view key) const;
    // Removes every line beginning with key + "=" and appends key=value.
    void Set(std::string_view key, std::string_view value);

    // A setting N lives under the key "env:" + N.
    std::string GetSetting(std::string_view name) const { return Get("env:" + std::string(name)); }
    void SetSetting(std::string_view name, std::string_view value) { Set("env:" + std::string(name), value); }

    const std::vector<std::string>& Lines() const { return m_lines; }

private:
    std::vector<std::string> m_lines;
};

// The store of this run.
TSettings& Settings();

}  // namespace varno
