// Fuzzes the readers of script files: the accessible-file header with the .map fallback, the
// buffered reading of bytes, integers and lines, and Base64. Whatever the bytes, the reader
// returns exactly the file's bytes after the header (or all of them), and Base64 decoding
// followed by encoding is stable.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "services/files/Streams.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// A file holding bytes, open for reading from its start.
int MemoryFile(const std::uint8_t* data, std::size_t size) {
    const int fd = memfd_create("fuzz", MFD_CLOEXEC);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    lseek(fd, 0, SEEK_SET);
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varno;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const bool map = size > 0 && (data[0] & 1) != 0;  // read as a ".map" file or not

    // The accessible-file reader: the stream continues after a valid header; a .map file
    // without one is read from its first byte; anything else is refused.
    int fd = MemoryFile(data, size);
    const TfHeader header = ReadHeader(fd);
    std::string expected;
    if (header.valid) {
        expected = bytes.substr(kHeaderSize);
    } else if (map) {
        lseek(fd, 0, SEEK_SET);
        expected = bytes;
    } else {
        close(fd);
        fd = -1;
    }
    if (fd >= 0) {
        auto* in = new TBufferedInputStream(fd);
        std::string got;  // the bytes consumed so far, rebuilt from what the reads returned
        // Bytes, integers and lines in an order the data chooses.
        for (std::size_t step = 0; !in->Eof(); ++step) {
            const std::uint8_t how = data[step % size] % 3;
            if (how == 0) {
                std::uint8_t b = 0;
                Check(in->Read(&b, 1) == 1);
                got += static_cast<char>(b);
            } else if (how == 1) {
                if (const auto v = ReadInt32(*in)) {
                    const auto u = static_cast<std::uint32_t>(*v);
                    for (int s = 0; s < 32; s += 8) got += static_cast<char>((u >> s) & 0xFF);
                } else {
                    Check(in->Eof() && expected.size() - got.size() < 4);
                    got = expected;  // the short tail is consumed
                }
            } else {
                const auto line = ReadLine(*in);
                Check(line.has_value());
                const std::size_t lf = expected.find('\n', got.size());
                const std::size_t end = lf == std::string::npos ? expected.size() : lf + 1;
                std::string want;
                for (std::size_t i = got.size(); i < end; ++i) {
                    if (expected[i] != '\r' && expected[i] != '\n') want += expected[i];
                }
                Check(*line == want);
                got = expected.substr(0, end);
            }
            Check(got.size() <= expected.size());
        }
        Check(got == expected);
        in->Close();
        char c = 0;
        Check(in->Read(&c, 1) == 0);
        delete in;
    }

    // Base64: decoding gives three bytes per whole group; encoding that and decoding again
    // gives the same bytes.
    const std::string decoded = DecodeBase64(bytes);
    Check(decoded.size() == size / 4 * 3);
    Check(DecodeBase64(EncodeBase64(decoded)) == decoded);
    auto* reader = new TBinaryInputStream(decoded);
    for (std::size_t i = 0; i < decoded.size() / 4 + 2; ++i) (void)reader->ReadInt();
    delete reader;
    return 0;
}
