// System paths to host paths, and whole-file reads and writes.
#include "base/Path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "base/AtomicFile.h"
#include "base/Text.h"

namespace varno {
namespace fs = std::filesystem;
namespace {

// The case fold is ASCII only. Shift-JIS or UTF-8 multibyte bytes must match exactly, and
// different lengths never match.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
        if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
        if (x != y) return false;
    }
    return true;
}

// The entry of `dir` whose name equals `name` without regard to case, if any.
std::optional<std::string> listIgnoringCase(const fs::path& dir, const std::string& name) {
    std::error_code ec;
    // An empty directory means the current one. A listing error ends the search with nothing
    // found.
    fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        // The first match in listing order wins, even when several entries differ only in case.
        if (equalsIgnoringCase(entry, name)) return entry;
    }
    return std::nullopt;
}

// The same, remembering what listing found: a start resolves the same few folder names
// (the kernel's, written in another case) for every file it opens. A remembered entry is
// used only while it still exists; otherwise the folder is listed again.
std::optional<std::string> findIgnoringCase(const fs::path& dir, const std::string& name) {
    // The cache is thread_local, so each thread keeps its own map without locking.
    constexpr std::size_t kRemembered = 256;
    thread_local std::unordered_map<std::string, std::string> found;
    std::string key = dir.string();
    // The key is dir, then NUL, then the lowercased name. NUL cannot occur in a path, so "a"+"bc"
    // and "ab"+"c" never share a key.
    key += '\0';
    for (const char c : name) key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
    if (const auto it = found.find(key); it != found.end()) {
        std::error_code ec;
        // A remembered entry is checked on every use. If it no longer exists, it is erased and the
        // folder is listed again.
        if (fs::exists(dir / it->second, ec)) return it->second;
        found.erase(it);
    }
    std::optional<std::string> entry = listIgnoringCase(dir, name);
    if (entry) {
        // At 256 entries the whole map is dropped instead of evicting one entry.
        if (found.size() >= kRemembered) found.clear();
        found.emplace(std::move(key), *entry);
    }
    return entry;
}

}  // namespace

fs::path HostPath(std::string_view systemPath, const fs::path& base) {
    std::string text = SjisToUtf8(systemPath);
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
    fs::path start;
    size_t pos = 0;
    // A leading slash makes the path absolute from the root. Otherwise it starts at base, and an
    // empty base gives a relative result.
    if (!text.empty() && text[0] == '/') {
        start = "/";
        pos = 1;
    } else {
        start = base;
    }
    std::vector<std::string_view> parts;
    // The loop uses <= so the text after the last slash is read. Empty parts (from "//" or a
    // trailing slash) and "." are dropped, so "Kernel\\a\\.\\b" gives Kernel, a, b.
    while (pos <= text.size()) {
        size_t end = text.find('/', pos);
        if (end == std::string::npos) end = text.size();
        const std::string_view part(text.data() + pos, end - pos);
        pos = end + 1;
        if (!part.empty() && part != ".") parts.push_back(part);
    }
    std::error_code ec;
    // When the path exists as written, every component does: one look-up instead of one
    // per component.
    fs::path writtenFolder = start;
    for (size_t i = 0; i + 1 < parts.size(); ++i) writtenFolder /= parts[i];
    fs::path written = writtenFolder;
    if (!parts.empty()) written /= parts.back();
    if (fs::exists(written, ec)) return written;

    // The folder of a file in a folder written in another case (the kernel's, for every
    // file a start opens) is remembered, and used while the folder as written does not
    // exist and the remembered one does.
    constexpr std::size_t kRememberedFolders = 256;
    thread_local std::unordered_map<std::string, fs::path> folders;
    // Only paths with a folder and no ".." are remembered. With "..", the written folder would not
    // name one fixed place.
    const bool plain = parts.size() >= 2 && std::find(parts.begin(), parts.end(), "..") == parts.end();
    const bool folderMissing = plain && !fs::exists(writtenFolder, ec);
    if (folderMissing) {
        if (const auto it = folders.find(writtenFolder.string()); it != folders.end()) {
            const fs::path folder = it->second;
            const std::string last(parts.back());
            // A cache hit returns the file in the remembered folder. If the folder is still a
            // directory, the last part is looked up in any case, or kept as written for a file
            // still to be created.
            if (fs::exists(folder / last, ec)) return folder / last;
            if (fs::is_directory(folder, ec)) {
                if (auto found = findIgnoringCase(folder, last)) return folder / *found;
                return folder / last;
            }
            // The remembered folder is gone, so the entry is dropped and the full walk below runs.
            folders.erase(it);
        }
    }

    fs::path result = start;
    bool resolving = true;  // once a component is missing, nothing below it can exist
    for (size_t i = 0; i < parts.size(); ++i) {
        // This runs just before the last part, when every earlier part resolved, so result is the
        // real folder. Example: "kernel/x.txt" with "Kernel" on disk stores base/Kernel under the
        // key base/kernel.
        if (i + 1 == parts.size() && folderMissing && resolving) {
            if (folders.size() >= kRememberedFolders) folders.clear();
            folders.insert_or_assign(writtenFolder.string(), result);
        }
        const std::string part(parts[i]);
        // ".." is appended without a look-up, since its case cannot differ.
        if (part == "..") {
            result /= part;
            continue;
        }
        // Once a part exists in no case, resolving turns off and every later part is appended as
        // written.
        if (resolving && !fs::exists(result / part, ec)) {
            if (auto found = findIgnoringCase(result, part)) {
                result /= *found;
                continue;
            }
            resolving = false;
        }
        result /= part;
    }
    return result;
}

TFileRead ReadFileLimited(const fs::path& path, std::size_t limit) {
    TFileRead result;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // An open failure keeps the default status, Missing.
    if (fd < 0) return result;
    struct TCloser {
        int fd;
        ~TCloser() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result.status = TReadStatus::Unreadable;
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.status = TReadStatus::NotRegular;
        return result;
    }
    // A negative or over-limit size is refused before any byte is read.
    if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > limit) {
        result.status = TReadStatus::TooLarge;
        return result;
    }
    // The size may change while the file is read: read until the end, but never past
    // the limit.
    result.bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t have = 0;
    for (;;) {
        if (have == result.bytes.size()) {
            // The buffer grows in 4096-byte steps up to limit+1, one byte past the limit, so
            // growth beyond it shows. With limit 100 and a reported size of 100: the buffer grows
            // to 101. A read of 0 means Ok. A read of 1 makes have 101, the loop breaks, and the
            // result is TooLarge.
            if (have >= limit + 1) break;
            result.bytes.resize(std::min(limit + 1, have + 4096));
        }
        const ssize_t got = ::read(fd, result.bytes.data() + have, result.bytes.size() - have);
        if (got < 0) {
            // Interrupted reads are retried. Any other error discards the partial bytes.
            if (errno == EINTR) continue;
            result.status = TReadStatus::Unreadable;
            result.bytes.clear();
            return result;
        }
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
    }
    if (have > limit) {
        result.status = TReadStatus::TooLarge;
        result.bytes.clear();
        return result;
    }
    result.bytes.resize(have);
    result.status = TReadStatus::Ok;
    return result;
}

std::string ReadFailureText(std::string_view name, TReadStatus status, std::size_t limit) {
    std::string text(name);
    switch (status) {
        case TReadStatus::Ok:
            // With Ok there is no failure, so the message is just the name.
            return text;
        case TReadStatus::Missing:
            return text + " is not found.";
        case TReadStatus::NotRegular:
            return text + " is not a regular file.";
        case TReadStatus::TooLarge:
            return text + " is larger than " + std::to_string(limit) + " bytes.";
        case TReadStatus::Unreadable:
            break;
    }
    return text + " cannot be read.";
}

std::optional<std::string> ReadFileBytes(const fs::path& path, std::size_t limit) {
    TFileRead read = ReadFileLimited(path, limit);
    if (read.status != TReadStatus::Ok) return std::nullopt;
    return std::move(read.bytes);
}

bool WriteFileBytes(const fs::path& path, std::string_view bytes) {
    // A bare file name is written in the current directory.
    const fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    const std::string name = path.filename().string();
    if (name.empty() || name == "." || name == "..") return false;
    // The directory descriptor must stay open for the TAtomicFile's life. The inner block destroys
    // the file, removing its temporary file if it was not committed, before close.
    const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return false;
    bool ok = false;
    {
        TAtomicFile file(dirFd, name);
        // Short-circuiting means nothing is written when the temporary file did not open, and
        // commit is skipped after a failed write.
        ok = file.open() && file.write(bytes.data(), bytes.size()) && file.commit();
    }
    close(dirFd);
    return ok;
}

std::filesystem::path ExecutableDir() {
    std::error_code error;
    // /proc/self/exe links to the running executable on Linux. If it cannot be read, the current
    // directory is used instead.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::filesystem::current_path(error);
    return exe.parent_path();
}

}  // namespace varno
