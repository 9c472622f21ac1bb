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

#include "base/AtomicFile.h"
#include "base/Text.h"

namespace varno {
namespace fs = std::filesystem;
namespace {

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
std::optional<std::string> findIgnoringCase(const fs::path& dir, const std::string& name) {
    std::error_code ec;
    fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (equalsIgnoringCase(entry, name)) return entry;
    }
    return std::nullopt;
}

}  // namespace

fs::path HostPath(std::string_view systemPath, const fs::path& base) {
    std::string text = SjisToUtf8(systemPath);
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
    fs::path result;
    size_t pos = 0;
    if (!text.empty() && text[0] == '/') {
        result = "/";
        pos = 1;
    } else {
        result = base;
    }
    bool resolving = true;  // once a component is missing, nothing below it can exist
    while (pos <= text.size()) {
        size_t end = text.find('/', pos);
        if (end == std::string::npos) end = text.size();
        const std::string part = text.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            result /= part;
            continue;
        }
        std::error_code ec;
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
            if (have >= limit + 1) break;
            result.bytes.resize(std::min(limit + 1, have + 4096));
        }
        const ssize_t got = ::read(fd, result.bytes.data() + have, result.bytes.size() - have);
        if (got < 0) {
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
    const fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    const std::string name = path.filename().string();
    if (name.empty() || name == "." || name == "..") return false;
    const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return false;
    bool ok = false;
    {
        TAtomicFile file(dirFd, name);
        ok = file.open() && file.write(bytes.data(), bytes.size()) && file.commit();
    }
    close(dirFd);
    return ok;
}

std::filesystem::path ExecutableDir() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::filesystem::current_path(error);
    return exe.parent_path();
}

}  // namespace varno
