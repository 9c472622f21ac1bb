// TReadWatch: where the services note the files a script reads, so that a recording can hash them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "runtime/Kernel.h"

namespace varno {

// FNV-1a (64 bits) over bytes: the content hash recordings keep of the files a run read.
std::uint64_t ContentHash(std::string_view bytes);

// The content hash of the file open for reading on fd, read with pread so that the
// descriptor's position stays where it is; nothing when it cannot be read.
std::optional<std::uint64_t> HashOpenFile(int fd);

// One per kernel context. Nobody listens unless a recording, a replay or the crash
// capsule runs, and then each read costs one pass over the file.
class TReadWatch final : public TKernelPart {
public:
    // Called with the host path of a file a script opened for reading (fd) or asked for
    // and did not find (fd < 0).
    void noteOpen(const std::filesystem::path& file, int fd);

    // The listener: the file and its hash (none: missing). Empty: nobody listens.
    std::function<void(const std::filesystem::path& file, std::optional<std::uint64_t> hash)> listener;
};

TReadWatch& ReadWatch();

}  // namespace varno
