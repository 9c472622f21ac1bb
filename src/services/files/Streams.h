// The buffered file streams (4096-byte buffers), the accessible-file header and the in-memory byte streams of the script natives.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/AtomicFile.h"
#include "runtime/HostObject.h"

namespace varno {

constexpr std::size_t kStreamBuffer = 4096;
constexpr std::size_t kHeaderSize = 96;

// The 96-byte header of an accessible file: three lines of 30 characters and CR LF.
struct TfHeader {
    std::array<char, kHeaderSize + 1> bytes{};
    bool valid = false;

    // The header this host writes.
    static TfHeader Standard();
    // Checks bytes: valid when they begin with "VARNO_ACCESSIBLE_FILE".
    void check();
};

// A stream over one open file. Closing releases the file and the buffer; the object itself
// stays (a closed husk) until the program ends, so that a script's stale reference to it can
// never reach another stream that happens to be made in its place. Every operation on a
// closed stream does nothing.
class TBufferedStream : public THostObject {
public:
    ~TBufferedStream() override = default;
    const char* hostClassName() const override { return "TBufferedStream"; }
    // Releases the file; the output stream writes out its buffer first.
    virtual void Close() = 0;
    virtual bool closed() const = 0;

protected:
    std::vector<std::uint8_t> m_buffer;  // kStreamBuffer bytes while open
    std::size_t m_position = 0;
};

// Reading through the buffer from a descriptor it owns.
class TBufferedInputStream : public TBufferedStream {
public:
    // Takes fd (open for reading); the buffer is filled once.
    explicit TBufferedInputStream(int fd);
    ~TBufferedInputStream() override;
    const char* hostClassName() const override { return "TBufferedInputStream"; }

    // Reads up to n bytes into destination; the count read (0 at the end or when closed).
    std::size_t Read(void* destination, std::size_t n);
    // No byte left (or closed).
    bool Eof() const { return m_unread < 1; }
    void Close() override;
    bool closed() const override { return m_fd < 0; }

private:
    void refill();

    int m_fd;
    std::ptrdiff_t m_unread = 0;
};

// Writing through the buffer into an atomic file: the bytes replace the target only when
// the stream is closed (Close commits), so a crash or kill mid-save leaves the old file.
class TBufferedOutputStream : public TBufferedStream {
public:
    // Takes ownership of dirFd (a directory descriptor) and starts the atomic file name in
    // it; closed() is true at once when the file cannot be made.
    TBufferedOutputStream(int dirFd, std::string name);
    ~TBufferedOutputStream() override;
    const char* hostClassName() const override { return "TBufferedOutputStream"; }

    void Write(const void* source, std::size_t n);
    void Close() override;
    bool closed() const override { return m_file == nullptr; }
    // Whether the last Close reached the disk.
    bool committed() const { return m_committed; }

private:
    void flushBuffer();

    std::unique_ptr<TAtomicFile> m_file;
    int m_dirFd = -1;
    bool m_committed = false;
};

// A plain file of the script-file directory opened for reading.
class TFileReader final : public TBufferedInputStream {
public:
    using TBufferedInputStream::TBufferedInputStream;
    const char* hostClassName() const override { return "TFileReader"; }
};

// A plain file of the script-file directory created for writing.
class TFileWriter final : public TBufferedOutputStream {
public:
    using TBufferedOutputStream::TBufferedOutputStream;
    const char* hostClassName() const override { return "TFileWriter"; }
};

// The first 96 bytes of the file open as fd, checked (short files are not valid).
TfHeader ReadHeader(int fd);

// The next line of in: bytes up to a LF (consumed, not kept), every CR dropped; nothing when
// no byte at all could be read.
std::optional<std::string> ReadLine(TBufferedInputStream& in);

// The next four bytes as a little-endian signed integer; nothing when fewer were left
// (those are consumed).
std::optional<std::int32_t> ReadInt32(TBufferedInputStream& in);

// Bytes collected in memory for a Base64 text (BinWriter).
class TBinaryOutputStream final : public THostObject {
public:
    TBinaryOutputStream() { m_bytes.reserve(128); }
    const char* hostClassName() const override { return "TBinaryOutputStream"; }
    void WriteInt(std::int32_t v);
    const std::string& bytes() const { return m_bytes; }
    // Releases the bytes; the husk stays (see TBufferedStream).
    void Free() { std::string().swap(m_bytes); m_freed = true; }
    bool freed() const { return m_freed; }

private:
    std::string m_bytes;
    bool m_freed = false;
};

// The bytes a Base64 text stands for, read back as integers (BinReader).
class TBinaryInputStream final : public THostObject {
public:
    explicit TBinaryInputStream(std::string bytes) : m_bytes(std::move(bytes)) {}
    const char* hostClassName() const override { return "TBinaryInputStream"; }
    // The next four bytes as a little-endian signed integer; bytes past the end read as 0.
    std::int32_t ReadInt();
    void Free() { std::string().swap(m_bytes); m_position = 0; m_freed = true; }
    bool freed() const { return m_freed; }

private:
    std::string m_bytes;
    std::size_t m_position = 0;
    bool m_freed = false;
};

// Base64 with the standard alphabet and "=" padding.
std::string EncodeBase64(std::string_view bytes);
// Groups of four characters give three bytes each; "=" and characters outside the
// alphabet stand for 0 bits; a final incomplete group is ignored.
std::string DecodeBase64(std::string_view text);

}  // namespace varno
