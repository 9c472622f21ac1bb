// The program directory found from the executable, and the user's directories of an installed copy.
#include "base/UserDirs.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <vector>

#include "base/Path.h"

// The installed data directory as seen from the installed bin directory; the build sets
// it from its install directories.
#ifndef VARNO_DATA_FROM_BIN
#define VARNO_DATA_FROM_BIN "../share/varno"
#endif

namespace varno {
namespace fs = std::filesystem;
namespace {

// An unset variable and one set to the empty string both come back empty, so callers cannot tell
// them apart.
std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// Reads the effective user's password entry with the reentrant getpwuid_r into a 16 KiB buffer. It
// returns "" when the call fails, when there is no entry, or when the entry has no directory.
std::string PasswordHome() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return {};
    return found->pw_dir != nullptr ? std::string(found->pw_dir) : std::string();
}

// The error_code overload turns a missing or unreadable path into false rather than an exception.
bool HoldsKernel(const fs::path& dir) {
    std::error_code error;
    return fs::is_regular_file(HostPath("Kernel\\resource.varnores", dir), error);
}

// Copies the tree below from into to (which exists), making each copy writable by its
// owner. Directories are made afresh rather than copied with their modes, since a
// read-only directory could not take its own contents.
void CopyTree(const fs::path& from, const fs::path& to) {
    // These throwing calls raise filesystem_error, which SeedProjectCopy catches. The iterator
    // visits a directory before its contents, so each target directory exists before its files are
    // copied into it.
    for (fs::recursive_directory_iterator it(from), end; it != end; ++it) {
        const fs::path target = to / fs::relative(it->path(), from);
        if (it->is_directory()) {
            fs::create_directory(target);
        } else if (it->is_regular_file()) {
            fs::copy_file(it->path(), target);
            // The add option keeps the copied mode bits and only adds owner read and write.
            // Entries that are neither directories nor regular files are not copied.
            fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
        }
    }
}

}  // namespace

TXdgEnvironment TXdgEnvironment::FromProcess() {
    TXdgEnvironment env;
    env.home = Variable("HOME");
    // An empty or unset $HOME falls back to the password database. The XDG variables are taken as
    // they are; XdgBaseDir judges them later.
    if (env.home.empty()) env.home = PasswordHome();
    env.dataHome = Variable("XDG_DATA_HOME");
    env.configHome = Variable("XDG_CONFIG_HOME");
    env.cacheHome = Variable("XDG_CACHE_HOME");
    return env;
}

// With value "", home "/home/a" and fallback ".cache", the result is "/home/a/.cache". A relative
// value such as "dir" is treated the same as "". lexically_normal folds "." and "..", so "/x/../y"
// becomes "/y".
fs::path XdgBaseDir(std::string_view value, std::string_view home, std::string_view fallback) {
    const fs::path given(value);
    if (given.is_absolute()) return given.lexically_normal();
    const fs::path homeDir(home);
    if (!homeDir.is_absolute()) return {};
    return (homeDir / fallback).lexically_normal();
}

fs::path FindProgramDir(const fs::path& exeDir) {
    if (HoldsKernel(exeDir)) return exeDir;
    // With exeDir "/usr/bin", the path "/usr/bin/../share/varno" normalizes to "/usr/share/varno".
    const fs::path installed = (exeDir / VARNO_DATA_FROM_BIN).lexically_normal();
    if (HoldsKernel(installed)) return installed;
    return exeDir;
}

bool IsWritableDir(const fs::path& dir) {
    if (access(dir.c_str(), W_OK) != 0) return false;
    if (geteuid() != 0) return true;
    struct stat info {};
    if (stat(dir.c_str(), &info) != 0) return false;
    // Any one of the owner, group or other write bits is enough for the superuser.
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

TUserDirs ChooseUserDirs(const fs::path& programDir, bool programDirWritable, const TXdgEnvironment& env) {
    TUserDirs dirs;
    dirs.programDir = programDir;
    const fs::path data = XdgBaseDir(env.dataHome, env.home, ".local/share");
    const fs::path config = XdgBaseDir(env.configHome, env.home, ".config");
    const fs::path cache = XdgBaseDir(env.cacheHome, env.home, ".cache");
    // All three base directories are needed; if any one of them is empty, the whole run keeps the
    // program-directory layout.
    if (programDirWritable || data.empty() || config.empty() || cache.empty()) {
        dirs.layout = TDirLayout::ProgramDir;
        dirs.projectRoot = programDir;
        dirs.cacheDir = HostPath("Temp", programDir);
        dirs.settingsFile = HostPath("Kernel\\Cookies.ini", programDir);
        return dirs;
    }
    dirs.layout = TDirLayout::UserDirs;
    // With the data directory "/home/a/.local/share", the project root becomes
    // "/home/a/.local/share/varno".
    dirs.projectRoot = data / "varno";
    dirs.cacheDir = cache / "varno";
    dirs.settingsFile = config / "varno" / "Cookies.ini";
    return dirs;
}

bool SeedSettingsFile(const fs::path& shipped, const fs::path& file) {
    std::error_code error;
    // symlink_status makes a dangling symlink count as existing, so it is never overwritten. A
    // failure of create_directories is left for the write to report.
    if (fs::exists(fs::symlink_status(file, error))) return true;
    fs::create_directories(file.parent_path(), error);
    const auto bytes = ReadFileBytes(shipped, kSettingsFileLimit);
    return WriteFileBytes(file, bytes ? *bytes : std::string(kSettingsHeader));
}

std::string SeedProjectCopy(const fs::path& from, const fs::path& to) {
    std::error_code error;
    // Anything already at `to`, even a file or a dangling link, counts as the user's project.
    if (fs::exists(fs::symlink_status(to, error))) return {};
    if (!fs::is_directory(from, error)) return "the default project " + from.string() + " is missing";
    fs::create_directories(to.parent_path(), error);
    if (error) return "cannot create " + to.parent_path().string() + ": " + error.message();
    // Built piece by piece: GCC 12 at -O3 takes "." + string for an overlapping copy.
    std::string hidden(1, '.');
    hidden += to.filename().string();
    hidden += ".partial-";
    hidden += std::to_string(getpid());
    // With `to` "/d/varno/Usr" and pid 4242, this gives "/d/varno/.Usr.partial-4242". The pid
    // keeps two processes that start at once from sharing a partial copy.
    const fs::path partial = to.parent_path() / hidden;
    // Clears a leftover with the same name before copying, since copy_file would fail on files
    // that already exist.
    fs::remove_all(partial, error);
    try {
        fs::create_directory(partial);
        CopyTree(from, partial);
    } catch (const fs::filesystem_error& e) {
        fs::remove_all(partial, error);
        return "cannot copy the default project to " + to.string() + ": " + e.code().message();
    }
    // The rename puts the finished tree in place in one step, so `to` never holds half a copy.
    fs::rename(partial, to, error);
    if (error) {
        // The message is saved first because remove_all reuses and overwrites error.
        const std::string why = error.message();
        fs::remove_all(partial, error);
        // Another copy of the program that started at the same moment got there first.
        if (fs::is_directory(to, error)) return {};
        return "cannot copy the default project to " + to.string() + ": " + why;
    }
    return {};
}

}  // namespace varno
