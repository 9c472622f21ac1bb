// Path operations on system paths, the program and resource base directories, cache names.
#include "resources/SystemPath.h"

#include <algorithm>
#include <system_error>

#include "base/Path.h"
#include "base/Text.h"
#include "runtime/CaseFold.h"
#include "runtime/Kernel.h"
#include "runtime/Messages.h"  // ProgramDir

namespace varno {
namespace fs = std::filesystem;
namespace {

// The directories of the current kernel context.
struct TPathState final : TKernelPart {
    // The base against which relative resource paths resolve; IsWritablePath also treats
    // everything below it as writable.
    std::string resourceBaseDir;
    std::string tempDir;  // empty: Temp under the program directory
    // Extra writable directories; the same directory may be added more than once, and each
    // RemoveWritableRoot call takes away one entry.
    std::vector<std::string> writableRoots;
};

// Each kernel context keeps its own directories, so switching contexts switches all of them at
// once.
TPathState& State() { return Kernel().part<TPathState>(); }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool StartsWithText(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

// Splits on backslashes and keeps empty parts, so the result is never empty: "\\a\\" gives "",
// "a", "".
std::vector<std::string_view> SplitComponents(std::string_view p) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = p.find('\\', start);
        parts.push_back(p.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) return parts;
        start = slash + 1;
    }
}

// '*' any run of characters, '?' one character; letter case ignored.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
    // Backtracking match: star remembers the last '*' and mark the name position it started at. On
    // a mismatch the '*' takes one more character and matching resumes. Example: "*.res" against
    // "a.res" first fails at 'a', so the star takes "a" and ".res" then matches.
    std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || SameText(pattern.substr(p, 1), name.substr(n, 1)))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace

// Converts to Shift-JIS bytes and backslash separators, the form every other function here
// expects.
std::string SystemPath(const fs::path& hostPath) {
    std::string text = Utf8ToSjis(hostPath.generic_string());
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

// Only "\\..." or a drive letter with a backslash counts, so "C:" and "C:x" are relative.
bool IsAbsolutePath(std::string_view p) {
    if (p.empty()) return false;
    if (p[0] == '\\') return true;
    return p.size() >= 3 && IsAsciiLetter(p[0]) && p[1] == ':' && p[2] == '\\';
}

// Removes at most one trailing backslash: "C:\\" becomes "C:".
std::string StripSlash(std::string_view p) {
    if (!p.empty() && p.back() == '\\') p.remove_suffix(1);
    return std::string(p);
}

// Example: "C:\\a\\b" gives "C:\\a", "C:\\a" gives "C:", and a name without a backslash or a root
// child such as "\\a" gives "".
std::string ParentDir(std::string_view p) {
    std::string s = StripSlash(p);
    const std::size_t slash = s.rfind('\\');
    s.erase(slash == std::string::npos ? 0 : slash + 1);
    return StripSlash(s);
}

// A relative path needs a base, otherwise the result is "". Example: "..\\x.res" against
// "C:\\a\\b\\" gives "C:\\a\\x.res".
std::string ResolvePath(std::string_view path, std::string_view base) {
    if (path.empty()) return {};
    if (IsAbsolutePath(path)) return std::string(path);
    if (base.empty()) return {};
    std::string result = StripSlash(base);
    for (std::string_view part : SplitComponents(path)) {
        if (part == "..") {
            result = ParentDir(result);
        } else if (part != ".") {
            result += '\\';
            result += part;
        }
    }
    return result;
}

// Ignores letter case and one trailing backslash. The backslash check keeps "C:\\ab" from counting
// as inside "C:\\a".
bool IsWithin(std::string_view a, std::string_view dir) {
    const std::string x = StripSlash(a);
    const std::string d = StripSlash(dir);
    if (SameText(x, d)) return true;
    return x.size() > d.size() && StartsWithText(x, d) && x[d.size()] == '\\';
}

// Climbs from a until one path contains the other. Example: "C:\\x\\y" and "C:\\x\\z" give
// "C:\\x". The result is "" when no shared ancestor exists.
std::string CommonAncestor(std::string_view a, std::string_view b) {
    std::string x(a);
    for (;;) {
        if (x.empty() || b.empty()) return {};
        if (IsWithin(x, b)) return std::string(b);
        if (IsWithin(b, x)) return x;
        x = ParentDir(x);
    }
}

// Adds one "..\\" per level climbed from base. Example: "C:\\a\\x.res" from "C:\\a\\b" gives
// "..\\x.res". A path equal to base gives "". When base runs out before containing the path, the
// absolute path is returned unchanged.
std::string RelativePath(std::string_view path, std::string_view base) {
    if (path.empty()) return {};
    if (!IsAbsolutePath(path)) return std::string(path);
    const std::string p = StripSlash(path);
    std::string b = StripSlash(base);
    std::string result;
    while (!IsWithin(p, b)) {
        result += "..\\";
        b = ParentDir(b);
        if (b.empty()) return std::string(path);
    }
    if (p.size() > b.size()) result += p.substr(b.size() + 1);
    return result;
}

bool SamePath(std::string_view a, std::string_view b) { return SameText(StripSlash(a), StripSlash(b)); }

// Drops only the last extension of the last component: "C:\\a\\x.tar.res" gives "x.tar".
std::string BaseName(std::string_view p) {
    const std::size_t slash = p.rfind('\\');
    std::string name(slash == std::string_view::npos ? p : p.substr(slash + 1));
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

// Collapses "." and doubled backslashes. ".." stops at the first kept part, so "C:\\a\\..\\..\\b"
// gives "C:\\b". A lone leading empty part stands for the root "\\".
std::string NormalizePath(std::string_view p) {
    std::vector<std::string_view> kept;
    const auto parts = SplitComponents(p);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string_view part = parts[i];
        if (part == "." || (part.empty() && i > 0)) continue;
        if (part == "..") {
            if (kept.size() > 1) kept.pop_back();  // never above the root or the drive
            continue;
        }
        kept.push_back(part);
    }
    if (kept.size() == 1 && kept[0].empty()) return std::string(1, '\\');  // the root itself
    std::string result;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) result += '\\';
        result += kept[i];
    }
    return result;
}

std::string ProgramDirectory() { return SystemPath(ProgramDir()); }

const std::string& ResourceBaseDir() { return State().resourceBaseDir; }

void SetResourceBaseDir(std::string dir) { State().resourceBaseDir = std::move(dir); }

// Swaps the base directory in for the scope's lifetime. The destructor restores the saved value,
// so nested scopes unwind in reverse order.
TResourceBaseScope::TResourceBaseScope(std::string dir) : m_saved(State().resourceBaseDir) {
    State().resourceBaseDir = std::move(dir);
}

TResourceBaseScope::~TResourceBaseScope() { State().resourceBaseDir = std::move(m_saved); }

// Turns the path, relative to the program directory, into a flat file name. Each ".." becomes '@',
// and only ASCII letters, digits, '@' and '_' survive. Example: "res\\a.res" gives prefix +
// "resares".
std::string TempName(std::string_view path, std::string_view prefix) {
    const std::string programDir = ProgramDirectory();
    const std::string relative = RelativePath(path, programDir);
    std::string name(prefix);
    for (std::size_t i = 0; i < relative.size(); ++i) {
        const char c = relative[i];
        if (c == '.' && i + 1 < relative.size() && relative[i + 1] == '.') {
            name += '@';
            ++i;
        } else if (c == '@' || c == '_' || IsAsciiLetter(c) || (c >= '0' && c <= '9')) {
            name += c;
        }
    }
    const std::string tempDir = TempDirectory();
    std::error_code error;
    // A failure to create the directory is not reported; the name is returned regardless.
    fs::create_directories(HostPath(tempDir), error);
    return ResolvePath(name, tempDir);
}

std::string TempDirectory() {
    const std::string& dir = State().tempDir;
    // Computed on every call, so it follows the current program directory.
    return dir.empty() ? ResolvePath("Temp", ProgramDirectory()) : dir;
}

void SetTempDirectory(std::string dir) { State().tempDir = std::move(dir); }

void AddWritableRoot(std::string dir) { State().writableRoots.push_back(std::move(dir)); }

void RemoveWritableRoot(std::string_view dir) {
    const auto it = std::find_if(State().writableRoots.begin(), State().writableRoots.end(),
                                 [&](const std::string& root) { return SamePath(root, dir); });
    if (it != State().writableRoots.end()) State().writableRoots.erase(it);
}

// Normalizing first means ".." cannot climb out of a root: "C:\\prog\\..\\win" is checked as
// "C:\\win". An empty tempDir is skipped here, but its default lies under the program directory,
// which is checked anyway.
bool IsWritablePath(std::string_view path) {
    if (!IsAbsolutePath(path)) return false;
    const std::string target = NormalizePath(path);
    auto below = [&](std::string_view root) { return !root.empty() && IsWithin(target, NormalizePath(root)); };
    if (below(ProgramDirectory()) || below(State().resourceBaseDir) || below(State().tempDir)) return true;
    return std::any_of(State().writableRoots.begin(), State().writableRoots.end(), below);
}

TDirectory ListDirectory(std::string_view pattern) {
    TDirectory listing;
    const std::string dir = ParentDir(pattern);
    const std::size_t slash = pattern.rfind('\\');
    const std::string_view wildcard = slash == std::string_view::npos ? pattern : pattern.substr(slash + 1);
    std::error_code error;
    // The first iteration error ends the loop, and the entries read so far are returned.
    for (fs::directory_iterator it(HostPath(dir), error), end; !error && it != end; it.increment(error)) {
        const std::string name = Utf8ToSjis(it->path().filename().string());
        std::error_code kindError;
        // Directories are listed whatever the wildcard. An entry whose kind cannot be read counts
        // as a file and is matched against the wildcard.
        if (it->is_directory(kindError)) {
            listing.Dirs.push_back(name);
        } else if (WildcardMatch(wildcard, name)) {
            listing.Files.push_back(name);
        }
    }
    // Sorting is by byte value, so letter case affects the order.
    std::sort(listing.Files.begin(), listing.Files.end());
    std::sort(listing.Dirs.begin(), listing.Dirs.end());
    return listing;
}

}  // namespace varno
