// The one place where system paths (Windows-style, Shift-JIS, any letter case) become host paths.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace varno {

// Turns a system path into a host path: backslashes become slashes, the text becomes
// UTF-8, and each component that does not exist as written is looked up in its directory
// without regard to (ASCII) letter case. Components that exist in no case are kept as
// written, so the result also names files still to be created. A relative path is taken
// relative to `base` (empty: the current directory).
std::filesystem::path HostPath(std::string_view systemPath, const std::filesystem::path& base = {});

// The most bytes the host reads from one file of each kind. Sources and resource files
// are written by people and stay far below their cap; a compiled-class cache file is
// made from a source of at most kSourceFileLimit bytes; settings and message tables are
// small texts. Anything larger is refused before it is read.
constexpr std::size_t kSourceFileLimit = std::size_t{64} << 20;
constexpr std::size_t kResourceFileLimit = std::size_t{64} << 20;
constexpr std::size_t kClassFileLimit = std::size_t{64} << 20;
constexpr std::size_t kSettingsFileLimit = std::size_t{16} << 20;
// Any other file the host reads whole (images, sounds, songs).
constexpr std::size_t kDataFileLimit = std::size_t{256} << 20;

enum class TReadStatus {
    Ok,
    Missing,     // no such file, or it could not be opened
    NotRegular,  // a directory, a FIFO, a device ...: never read
    TooLarge,    // larger than the limit: refused before reading
    Unreadable,  // reading failed part way
};

struct TFileRead {
    TReadStatus status = TReadStatus::Missing;
    std::string bytes;  // the whole file when status is Ok
};

// Reads a whole file of at most limit bytes. The file is opened without blocking (a FIFO
// without a writer cannot hang the host) and must be a regular file, checked on the opened
// descriptor; its size is checked before anything is read.
TFileRead ReadFileLimited(const std::filesystem::path& path, std::size_t limit);

// The message for a read that failed, naming the file as the user wrote it (name):
// name + " is not found." / " is not a regular file." / " is larger than N bytes." /
// " cannot be read.".
std::string ReadFailureText(std::string_view name, TReadStatus status, std::size_t limit);

// ReadFileLimited with the limit of data files; nothing when the read fails.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& path, std::size_t limit = kDataFileLimit);

// Writes bytes to a file through a temporary sibling, fsync and a rename (TAtomicFile), so
// that a failed write, a crash or a kill at any moment leaves either the old file or the
// new one, whole. Returns false on failure.
bool WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);

// The folder of the running program's executable (the current directory when it cannot
// be found).
std::filesystem::path ExecutableDir();

}  // namespace varno
