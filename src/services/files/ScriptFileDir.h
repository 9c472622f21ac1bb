// TScriptFileDir: the "files" directory scripts may use, and the checks every name a script passes goes through.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace varno {

// The longest name (in bytes, after conversion to UTF-8) a script file may have.
constexpr std::size_t kMaxScriptFileName = 200;

// The name a script passed, cleaned as the file natives clean it: backslashes, colons and
// slashes are removed (a byte that follows a Shift-JIS lead byte is part of its character
// and stays, so a trail byte 0x5C is no separator). Then the checks: the result must be a
// single plain component, so it is refused when it is empty, "." or "..", holds a control
// byte (NUL included) or a broken double-byte character, is longer than
// kMaxScriptFileName, or begins with the prefix of temporary save files. The result is
// the host (UTF-8) name, or nothing when refused.
std::optional<std::string> CleanScriptFileName(std::string_view name);

// One open handle on the script-file directory. Every operation takes a name a script
// passed, cleans it (CleanScriptFileName) and works relative to the directory's descriptor
// with one path component, never following a symbolic link: a link inside the directory
// (to anything, inside or out) is refused like a name that leads outside. A name is found
// as written or, failing that, without regard to ASCII letter case.
class TScriptFileDir {
public:
    enum class TCreate { No, Yes };

    // Opens the directory at hostDir (made when create is Yes and it is missing). The
    // directory itself must be a real directory, not a symbolic link.
    TScriptFileDir(const std::string& hostDir, TCreate create);
    ~TScriptFileDir();
    TScriptFileDir(const TScriptFileDir&) = delete;
    TScriptFileDir& operator=(const TScriptFileDir&) = delete;

    bool open() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

    // The entry name to use for a script's name: refused names give nothing.
    std::optional<std::string> entry(std::string_view scriptName) const;
    // True when the name is a regular file in the directory.
    bool exists(std::string_view scriptName) const;
    // Renames a regular file; refuses to replace an existing entry.
    bool move(std::string_view from, std::string_view to) const;
    // Deletes a regular file.
    bool remove(std::string_view scriptName) const;
    // A descriptor open for reading on a regular file of the directory, or -1.
    int openRead(std::string_view scriptName) const;
    // The entry a new file of that name would replace: refused when it exists and is not
    // a regular file.
    std::optional<std::string> writableEntry(std::string_view scriptName) const;

private:
    // The kind of the entry: 0 missing, 1 regular file, 2 anything else.
    int kindOf(const std::string& entry) const;

    std::string m_dir;
    int m_fd = -1;
};

// The script-file directory of the current page: "files" next to it, as a host path.
std::string ScriptFileDirPath();

}  // namespace varno
