// The file-read notes and the content hash behind them.
#include "services/replay/ReadWatch.h"

#include <unistd.h>

#include <array>

namespace varno {

std::uint64_t ContentHash(std::string_view bytes) {
    // This is the FNV-1a offset basis. Each byte is XORed in and then multiplied by the FNV prime,
    // wrapping modulo 2^64.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::optional<std::uint64_t> HashOpenFile(int fd) {
    // Same start, step and byte order as ContentHash, so a file hashes the same as its whole
    // contents passed there, whatever the chunk size.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    std::array<char, 1 << 16> buffer;
    off_t at = 0;
    for (;;) {
        const ssize_t got = pread(fd, buffer.data(), buffer.size(), at);
        // A read error gives no hash, the same as a file that was not found.
        if (got < 0) return std::nullopt;
        if (got == 0) return hash;
        for (ssize_t i = 0; i < got; ++i) {
            hash ^= static_cast<unsigned char>(buffer[static_cast<std::size_t>(i)]);
            hash *= 0x100000001b3ULL;
        }
        at += got;
    }
}

void TReadWatch::noteOpen(const std::filesystem::path& file, int fd) {
    // Without a listener the file is not read at all, so an unrecorded run pays no hashing cost.
    if (!listener) return;
    listener(file, fd >= 0 ? HashOpenFile(fd) : std::nullopt);
}

TReadWatch& ReadWatch() { return Kernel().part<TReadWatch>(); }

}  // namespace varno
