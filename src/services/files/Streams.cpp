// Buffered reading and writing of script files, the accessible-file header, Base64 and the in-memory streams.
#include "services/files/Streams.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace varno {

// Builds the header a ResourceWriter writes at the start of every file.
TfHeader TfHeader::Standard() {
    TfHeader header;
    constexpr std::string_view kLines =
        "VARNO_ACCESSIBLE_FILE_0001____\r\n"
        "READABLE_WRITEABLE____________\r\n"
        "MEMORYCARD_0001_______________\r\n";
    // Ties kHeaderSize to the exact length of the three lines, so changing a line breaks the build
    // unless the size changes too.
    static_assert(kLines.size() == kHeaderSize);
    std::memcpy(header.bytes.data(), kLines.data(), kHeaderSize);
    header.valid = true;
    return header;
}

// Only the leading mark is compared, so any version or mode in the rest of the header is accepted.
void TfHeader::check() {
    constexpr std::string_view kMark = "VARNO_ACCESSIBLE_FILE";
    valid = std::memcmp(bytes.data(), kMark.data(), kMark.size()) == 0;
}

// The first refill happens at once, so reading starts from the descriptor's current offset. For a
// resource that is the byte after its header.
TBufferedInputStream::TBufferedInputStream(int fd) : m_fd(fd) {
    m_buffer.resize(kStreamBuffer);
    refill();
}

TBufferedInputStream::~TBufferedInputStream() { Close(); }

// Fills the buffer until it is full or the data ends. A short fill therefore means end of file,
// and m_unread reaches 0 before m_position reaches the buffer's end.
void TBufferedInputStream::refill() {
    m_position = 0;
    m_unread = 0;
    if (m_fd < 0) return;
    std::size_t got = 0;
    while (got < kStreamBuffer) {
        const ssize_t n = ::read(m_fd, m_buffer.data() + got, kStreamBuffer - got);
        // A read interrupted by a signal is retried. An error or end of data stops the fill.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    m_unread = static_cast<std::ptrdiff_t>(got);
}

std::size_t TBufferedInputStream::Read(void* destination, std::size_t n) {
    // A closed stream or an exhausted buffer returns 0 without touching the destination.
    if (m_fd < 0 || m_unread < 1) return 0;
    auto* out = static_cast<std::uint8_t*>(destination);
    std::size_t count = 0;
    for (; count < n; ++count) {
        if (m_position >= kStreamBuffer) refill();
        if (m_unread < 1) break;
        out[count] = m_buffer[m_position++];
        --m_unread;
    }
    // Refills as soon as the buffer is used up, so m_unread shows whether more data exists even
    // before the next call.
    if (m_position >= kStreamBuffer) refill();
    return count;
}

void TBufferedInputStream::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_unread = 0;
    // Swapping with an empty vector releases the buffer's memory, not just its contents.
    std::vector<std::uint8_t>().swap(m_buffer);
}

// Takes ownership of dirFd. When the temporary file cannot be opened, the descriptor is closed and
// the stream is left with no file.
TBufferedOutputStream::TBufferedOutputStream(int dirFd, std::string name) : m_dirFd(dirFd) {
    if (m_dirFd < 0) return;
    m_file = std::make_unique<TAtomicFile>(m_dirFd, std::move(name));
    if (!m_file->open()) {
        m_file.reset();
        ::close(m_dirFd);
        m_dirFd = -1;
        return;
    }
    m_buffer.reserve(kStreamBuffer);
}

TBufferedOutputStream::~TBufferedOutputStream() { Close(); }

void TBufferedOutputStream::flushBuffer() {
    // The buffer is emptied even when there is no file, so a later Write starts clean.
    if (m_file && !m_buffer.empty()) m_file->write(m_buffer.data(), m_buffer.size());
    m_buffer.clear();
}

void TBufferedOutputStream::Write(const void* source, std::size_t n) {
    if (!m_file) return;
    const auto* in = static_cast<const std::uint8_t*>(source);
    for (std::size_t i = 0; i < n; ++i) {
        // Flushes before adding a byte once the buffer is full, so the buffer never holds more
        // than kStreamBuffer bytes.
        if (m_buffer.size() >= kStreamBuffer) flushBuffer();
        m_buffer.push_back(in[i]);
    }
}

void TBufferedOutputStream::Close() {
    if (!m_file) return;
    flushBuffer();
    // The data reaches the named file only through commit. The result is kept in m_committed, and
    // the destructor also commits through Close.
    m_committed = m_file->commit();
    m_file.reset();
    ::close(m_dirFd);
    m_dirFd = -1;
    std::vector<std::uint8_t>().swap(m_buffer);
}

// Reads up to kHeaderSize bytes and leaves the descriptor after them. Fewer bytes leave the header
// invalid without comparing the mark.
TfHeader ReadHeader(int fd) {
    TfHeader header;
    std::size_t got = 0;
    while (got < kHeaderSize) {
        const ssize_t r = ::read(fd, header.bytes.data() + got, kHeaderSize - got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<std::size_t>(r);
    }
    if (got == kHeaderSize) header.check();
    return header;
}

std::optional<std::string> ReadLine(TBufferedInputStream& in) {
    std::string line;
    bool any = false;
    char c = 0;
    // Every "\r" is dropped and "\n" ends the line. A last line with no "\n" is still returned.
    while (in.Read(&c, 1) == 1) {
        any = true;
        if (c == '\n') break;
        if (c != '\r') line += c;
    }
    // Only a stream that yielded no byte at all gives nothing.
    if (!any) return std::nullopt;
    return line;
}

std::optional<std::int32_t> ReadInt32(TBufferedInputStream& in) {
    std::uint8_t b[4] = {};
    if (in.Read(b, 4) < 4) return std::nullopt;
    // Little-endian: the bytes 02 01 00 00 give 258.
    return static_cast<std::int32_t>(b[0] | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) |
                                     (std::uint32_t{b[3]} << 24));
}

void TBinaryOutputStream::WriteInt(std::int32_t v) {
    if (m_freed) return;
    const auto u = static_cast<std::uint32_t>(v);
    // Appends the four bytes low first, so -1 appends FF FF FF FF. A freed writer appends nothing.
    for (int shift = 0; shift < 32; shift += 8) m_bytes += static_cast<char>((u >> shift) & 0xFF);
}

std::int32_t TBinaryInputStream::ReadInt() {
    std::uint32_t u = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t byte =
            m_position < m_bytes.size() ? static_cast<std::uint8_t>(m_bytes[m_position]) : 0u;
        ++m_position;
        u |= byte << shift;
    }
    // The position is clamped to the data's size, so reads past the end keep returning 0.
    if (m_position > m_bytes.size()) m_position = m_bytes.size();
    return static_cast<std::int32_t>(u);
}

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::uint32_t SextetOf(char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<std::uint32_t>(c - 'A');
    if (c >= 'a' && c <= 'z') return static_cast<std::uint32_t>(c - 'a' + 26);
    if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0' + 52);
    if (c == '+') return 62;
    if (c == '/') return 63;
    // The padding "=" and any unknown character decode as 0.
    return 0;  // "=" and anything else
}
}  // namespace

std::string EncodeBase64(std::string_view bytes) {
    std::string out;
    // Each group of three bytes, or a final partial group, takes four characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (std::uint32_t{static_cast<std::uint8_t>(bytes[i])} << 16) |
                                (std::uint32_t{static_cast<std::uint8_t>(bytes[i + 1])} << 8) |
                                static_cast<std::uint8_t>(bytes[i + 2]);
        // Emits four 6-bit groups from the high bits down: "Man" becomes "TWFu".
        for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t v = std::uint32_t{static_cast<std::uint8_t>(bytes[i])} << 16;
        if (rest == 2) v |= std::uint32_t{static_cast<std::uint8_t>(bytes[i + 1])} << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        // One leftover byte ends in "==" ("M" gives "TQ=="), and two end in "=" ("Ma" gives
        // "TWE=").
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string DecodeBase64(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3);
    // Only complete groups of four characters are decoded. Extra characters at the end are
    // ignored.
    for (std::size_t i = 0; i + 4 <= text.size(); i += 4) {
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) v = (v << 6) | SextetOf(text[i + k]);
        out += static_cast<char>((v >> 16) & 0xFF);
        out += static_cast<char>((v >> 8) & 0xFF);
        // Each group yields three bytes, including a padded one, whose "=" sextets count as 0.
        out += static_cast<char>(v & 0xFF);
    }
    return out;
}

}  // namespace varno
