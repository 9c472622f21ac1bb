// Where the program's files lie: the kernel found from the executable's own path, and the user's directories for what an installed copy writes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace varno {

// The user's base directories as the environment names them (the XDG convention). Empty
// texts stand for unset variables.
struct TXdgEnvironment {
    std::string home;        // $HOME, else the home directory of the password database
    std::string dataHome;    // $XDG_DATA_HOME
    std::string configHome;  // $XDG_CONFIG_HOME
    std::string cacheHome;   // $XDG_CACHE_HOME

    // The variables of this process.
    static TXdgEnvironment FromProcess();
};

// One base directory: value when it is an absolute path (a relative one is ignored, as
// the convention asks), else home/fallback (fallback such as ".cache"); empty when home is
// not absolute either.
std::filesystem::path XdgBaseDir(std::string_view value, std::string_view home, std::string_view fallback);

// The program directory (the one holding Kernel/) of an executable that lies in exeDir:
// exeDir itself when it holds Kernel/resource.varnores (the build tree, an unpacked
// archive), else the installed data directory relative to it (bin/../share/varno) when
// that holds the kernel; exeDir when neither does, so that the missing kernel is reported
// there.
std::filesystem::path FindProgramDir(const std::filesystem::path& exeDir);

// True when the process may create files in dir. The superuser passes every access
// check, so for it a directory counts as writable only when its mode grants some write
// permission: a copy made read-only with chmod a-w stays read-only for everybody.
bool IsWritableDir(const std::filesystem::path& dir);

enum class TDirLayout {
    ProgramDir,  // everything below the program directory, as in the build tree
    UserDirs,    // an installed copy: writable things in the user's XDG directories
};

// The directories of one run. Paths are host paths.
struct TUserDirs {
    TDirLayout layout = TDirLayout::ProgramDir;
    std::filesystem::path programDir;    // Kernel/ and the shipped Usr/
    std::filesystem::path projectRoot;   // holds Usr/, the default project: programDir or $XDG_DATA_HOME/varno
    std::filesystem::path cacheDir;      // compiled classes, page programs: programDir/Temp or $XDG_CACHE_HOME/varno
    std::filesystem::path settingsFile;  // programDir/Kernel/Cookies.ini or $XDG_CONFIG_HOME/varno/Cookies.ini
};

// A writable program directory keeps everything below it. A read-only one (an installed
// copy) sends the caches, the settings store and the default project to the user's
// directories; when those cannot be found (no home at all) the program directory's layout
// stays, and writes there fail as they would anyway.
TUserDirs ChooseUserDirs(const std::filesystem::path& programDir, bool programDirWritable,
                         const TXdgEnvironment& env);

// The first line of a settings store made for a user: a comment (it holds no "="), so it
// never matches a key.
constexpr std::string_view kSettingsHeader =
    "; Varno settings: one key=value a line, e.g. env:soundLatency=low\n";

// Gives the user a settings store of their own when they have none: a copy of shipped
// (the installed Kernel/Cookies.ini) when that exists, else kSettingsHeader alone.
// Creates the directory. Returns false when the file cannot be written.
bool SeedSettingsFile(const std::filesystem::path& shipped, const std::filesystem::path& file);

// Copies the shipped default project (the directory from) to `to` when `to` does not
// exist yet: first into a hidden sibling, which is renamed into place once it is whole, so
// that an interrupted copy is never mistaken for the user's project. Every copied file and
// directory is made writable by its owner (the shipped files may be read-only), so games
// can save. Returns "" on success or when `to` already exists, else why the copy failed
// (the partial copy is removed).
std::string SeedProjectCopy(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace varno
