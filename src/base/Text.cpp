// Shift-JIS <-> UTF-8 through iconv's CP932, the code page the system's text is written in.
#include "base/Text.h"

#include <iconv.h>

#include <cerrno>

namespace varno {
namespace {

// The length of the UTF-8 sequence that byte c opens (1 for a byte that opens none).
std::size_t utf8Length(unsigned char c) {
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF4) return 4;
    return 1;
}

// Converts with iconv from one code to another; an unconvertible or truncated sequence
// is replaced by `replacement`: from UTF-8 the whole character is skipped, from Shift-JIS one
// byte (which never loses sync worse than one character).
std::string convert(std::string_view in, const char* to, const char* from, std::string_view replacement) {
    std::string out;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return std::string(in);  // no converter: hand the bytes on unchanged
    }
    const bool fromUtf8 = std::string_view(from) == "UTF-8";
    out.reserve(in.size() * 3 / 2 + 4);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[256];
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, dst - buffer);
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            out.append(replacement);
            std::size_t skip = fromUtf8 ? utf8Length(static_cast<unsigned char>(*src)) : 1;
            // Only continuation bytes may be skipped with the lead: a cut sequence keeps the rest.
            for (std::size_t k = 1; k < skip; ++k) {
                if (k >= srcLeft || (static_cast<unsigned char>(src[k]) & 0xC0) != 0x80) skip = k;
            }
            src += skip;
            srcLeft -= skip;
        }
    }
    iconv_close(cd);
    return out;
}

bool isPlainAscii(std::string_view text) {
    for (unsigned char c : text) {
        if (c >= 0x80) return false;
    }
    return true;
}

// True when text holds at least one multi-byte UTF-8 sequence and nothing that is not UTF-8.
// Shift-JIS text almost never passes: its lead bytes 0x81 to 0x9F cannot open a sequence.
bool isMultiByteUtf8(std::string_view text) {
    bool multiByte = false;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = utf8Length(c);
        if (length == 1 && c >= 0x80) return false;
        if (length > 1) {
            if (i + length > text.size()) return false;
            for (std::size_t k = 1; k < length; ++k) {
                if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
            }
            multiByte = true;
        }
        i += length;
    }
    return multiByte;
}

}  // namespace

std::string SourceText(std::string bytes) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (bytes.starts_with(kByteOrderMark)) return Utf8ToSjis(std::string_view(bytes).substr(kByteOrderMark.size()));
    if (isMultiByteUtf8(bytes)) return Utf8ToSjis(bytes);
    return bytes;
}

std::string SjisToUtf8(std::string_view sjis) {
    if (isPlainAscii(sjis)) return std::string(sjis);
    return convert(sjis, "UTF-8", "CP932", "\xEF\xBF\xBD");
}

std::string Utf8ToSjis(std::string_view utf8) {
    if (isPlainAscii(utf8)) return std::string(utf8);
    return convert(utf8, "CP932", "UTF-8", "?");
}

}  // namespace varno
