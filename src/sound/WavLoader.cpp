// Reading WAV files: walking the chunks, checking the format, decoding, mixing down and resampling.
#include "sound/WavLoader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <system_error>

#include "base/Path.h"

namespace varno {
namespace {

// Turns WAV bytes into 8-bit unsigned mono samples at 44100 Hz. FromFile checks that the path is a
// regular file no larger than kMaxFileBytes before reading it; FromBytes parses directly. parse
// checks the RIFF WAVE header and walks the chunks, keeping the first fmt and the first data
// chunk. It validates the declared format, then hands the data to decode. decode mixes each
// frame's channels down through Sample16, converts the result with ToByte, and either repeats
// frames or interpolates between them to reach 44100 Hz. Refusals go through fail, which sets the
// format flag and message and clears the data; a missing data chunk sets only the no-data flag.
constexpr int kFormatPcm = 1;
constexpr int kFormatFloat = 3;
constexpr int kFormatExtensible = 0xFFFE;

// Little-endian read; every caller has already made sure that four bytes from at lie inside b.
std::uint32_t U32(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t U16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

// Four printable ASCII characters, as every chunk id is.
bool LooksLikeChunkId(std::string_view b, std::size_t at) {
    // Guards against reading past the end when a chunk runs up to the last bytes of the file.
    if (at + 4 > b.size()) return false;
    return std::all_of(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + 4),
                       [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// Gives names only to tags that are refused; PCM and float never reach this function.
std::string FormatName(int tag) {
    switch (tag) {
        case 2: return "Microsoft ADPCM";
        case 6: return "A-law";
        case 7: return "mu-law";
        case 0x11: return "IMA ADPCM";
        case 0x55: return "MPEG layer 3";
        default: return "format tag " + std::to_string(tag);
    }
}

// One channel's sample at p, brought to 16 bits.
std::int32_t Sample16(const unsigned char* p, int tag, int bits) {
    if (tag == kFormatFloat) {
        double f = 0;
        if (bits == 32) {
            float x = 0;
            // Assembled from little-endian bytes, so the result does not depend on the host's byte
            // order.
            std::uint32_t u = static_cast<std::uint32_t>(p[0]) | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
            std::memcpy(&x, &u, 4);
            f = x;
        } else {
            std::uint64_t u = 0;
            for (int i = 7; i >= 0; --i) u = u << 8 | p[i];
            std::memcpy(&f, &u, 8);
        }
        // NaN becomes silence. The clamp saturates infinities and out-of-range values: 1.0 gives
        // 32768, which is clamped to 32767, and -1.0 gives -32768.
        if (std::isnan(f)) return 0;
        return static_cast<std::int32_t>(std::trunc(std::clamp(f * 32768.0, -32768.0, 32767.0)));
    }
    switch (bits) {
        // 8-bit PCM is unsigned around 128: byte 0 gives -32768 and byte 255 gives 32512.
        case 8: return (static_cast<std::int32_t>(p[0]) - 128) * 256;
        case 16: return static_cast<std::int16_t>(p[0] | p[1] << 8);
        case 24: return static_cast<std::int16_t>(p[1] | p[2] << 8);  // the top 16 of 24 bits
        // Only 32-bit PCM reaches here, because parse refuses every other integer depth.
        default: return static_cast<std::int16_t>(p[2] | p[3] << 8);  // the top 16 of 32 bits
    }
}

// Division truncates toward zero: -1 gives 128, -256 gives 127, 32767 gives 255 and -32768 gives
// 0.
std::uint8_t ToByte(std::int32_t s) { return static_cast<std::uint8_t>((s / 256 + 128) & 0xFF); }

}  // namespace

TWavLoader TWavLoader::FromFile(const std::filesystem::path& file) {
    TWavLoader loader;
    std::error_code error;
    // The error_code overloads report failures instead of throwing.
    if (!std::filesystem::is_regular_file(file, error)) {
        loader.m_fileError = true;
        loader.m_message = "cannot open " + file.string();
        return loader;
    }
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    // The size is checked before anything is read, so an oversized file is never loaded into
    // memory.
    if (error || size > kMaxFileBytes) {
        loader.m_fileError = true;
        loader.m_message = error ? "cannot read " + file.string() : file.string() + " is too large for a sound";
        return loader;
    }
    const std::optional<std::string> bytes = ReadFileBytes(file);
    if (!bytes) {
        loader.m_fileError = true;
        loader.m_message = "cannot read " + file.string();
        return loader;
    }
    loader.parse(*bytes);
    return loader;
}

TWavLoader TWavLoader::FromBytes(std::string_view bytes) {
    TWavLoader loader;
    loader.parse(bytes);
    return loader;
}

void TWavLoader::fail(std::string message) {
    m_formatError = true;
    m_message = std::move(message);
    m_data.clear();
}

void TWavLoader::parse(std::string_view b) {
    // These two signatures get their own message before the generic header check.
    if (b.size() >= 4 && (b.substr(0, 4) == "RIFX" || b.substr(0, 4) == "RF64")) {
        return fail("a " + std::string(b.substr(0, 4)) + " file (big-endian or 64-bit WAV) is not supported");
    }
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") {
        return fail("not a WAV file (no RIFF WAVE header)");
    }
    std::string_view fmt;
    std::string_view data;
    bool haveFmt = false;
    bool haveData = false;
    std::size_t at = 12;
    // Each chunk needs its 8-byte id and size header; a shorter tail ends the walk.
    while (at + 8 <= b.size()) {
        const std::string_view id = b.substr(at, 4);
        const std::uint64_t declared = U32(b, at + 4);
        const std::size_t body = at + 8;
        const std::size_t available = b.size() - body;
        // A declared size larger than what remains is cut to the end of the file.
        const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(declared, available));
        // At most 64 chunk ids are kept, however many chunks the file has.
        if (m_chunks.size() < 64) m_chunks.emplace_back(id);
        // Only the first fmt and the first data chunk are used; later duplicates are skipped.
        if (id == "fmt " && !haveFmt) {
            fmt = b.substr(body, size);
            haveFmt = true;
        } else if (id == "data" && !haveData) {
            data = b.substr(body, size);
            haveData = true;
        }
        // A chunk that reaches or claims to pass the end of the file leaves nothing after it, so
        // the walk stops here.
        if (declared >= available) break;
        std::size_t next = body + size + (size & 1);
        // Some writers leave out the pad byte of an odd-sized chunk.
        if ((size & 1) && !LooksLikeChunkId(b, next) && LooksLikeChunkId(b, next - 1)) --next;
        at = next;
    }
    if (!haveFmt) return fail("no fmt chunk: not a WAV file this reader can decode");
    if (fmt.size() < 16) return fail("the fmt chunk is too short");
    int tag = U16(fmt, 0);
    m_channels = U16(fmt, 2);
    m_sampleRate = U32(fmt, 4);
    m_blockAlign = U16(fmt, 12);
    m_bits = U16(fmt, 14);
    if (tag == kFormatExtensible) {
        if (fmt.size() < 40) return fail("an EXTENSIBLE fmt chunk without its sub-format");
        // The first two bytes of the sub-format GUID carry the same tag values as a plain fmt
        // chunk.
        tag = U16(fmt, 24);  // the first two bytes of the sub-format GUID
    }
    m_formatTag = tag;
    if (tag != kFormatPcm && tag != kFormatFloat) return fail(FormatName(tag) + " is not supported (only PCM and float)");
    if (tag == kFormatPcm && m_bits != 8 && m_bits != 16 && m_bits != 24 && m_bits != 32) {
        return fail(std::to_string(m_bits) + "-bit PCM is not supported (8, 16, 24 or 32 bits)");
    }
    if (tag == kFormatFloat && m_bits != 32 && m_bits != 64) {
        return fail(std::to_string(m_bits) + "-bit float is not supported (32 or 64 bits)");
    }
    if (m_channels == 0) return fail("the file declares no channels");
    if (m_sampleRate < 1000 || m_sampleRate > 384000) {
        return fail("a sample rate of " + std::to_string(m_sampleRate) + " Hz is not supported (1000 to 384000)");
    }
    // For 2 channels of 24 bits a frame is 6 bytes. A larger block alignment is accepted, and
    // decode steps by the alignment, skipping the extra bytes.
    const int frameBytes = m_channels * (m_bits / 8);
    if (m_blockAlign < frameBytes) {
        return fail("the block alignment " + std::to_string(m_blockAlign) + " is smaller than one frame (" +
                    std::to_string(frameBytes) + " bytes)");
    }
    if (!haveData) {
        m_noData = true;
        m_message = "no data chunk";
        return;
    }
    // A trailing partial frame is dropped.
    m_frames = data.size() / static_cast<std::size_t>(m_blockAlign);
    // For example, 1000 frames at 22050 Hz give 2000 samples. The limit of 2^26 samples is about
    // 25.4 minutes at 44100 Hz.
    const std::uint64_t length = m_frames * 44100 / m_sampleRate;
    if (length > kMaxSamples) return fail("the sound is too long (more than 25 minutes at 44100 Hz)");
    decode(data);
}

void TWavLoader::decode(std::string_view samples) {
    // frameValue averages all channels of one frame, with the division truncating toward zero.
    const auto* bytes = reinterpret_cast<const unsigned char*>(samples.data());
    const std::size_t frames = m_frames;
    const int step = m_bits / 8;
    const auto frameValue = [&](std::size_t f) {
        const unsigned char* p = bytes + f * static_cast<std::size_t>(m_blockAlign);
        std::int64_t sum = 0;
        for (int c = 0; c < m_channels; ++c) sum += Sample16(p + c * step, m_formatTag, m_bits);
        return static_cast<std::int32_t>(sum / m_channels);
    };
    // Rates that divide 44100 evenly need no interpolation: 11025 Hz repeats each frame 4 times,
    // and 44100 Hz copies frames one to one.
    if (44100 % m_sampleRate == 0) {
        const std::size_t factor = 44100 / m_sampleRate;
        m_data.resize(frames * factor);
        for (std::size_t f = 0; f < frames; ++f) {
            std::fill_n(m_data.begin() + static_cast<std::ptrdiff_t>(f * factor), factor, ToByte(frameValue(f)));
        }
        return;
    }
    // Linear interpolation, positions in 32.32 fixed point.
    const std::size_t length = static_cast<std::size_t>(static_cast<std::uint64_t>(frames) * 44100 / m_sampleRate);
    m_data.resize(length);
    // The source step per output sample, as rate/44100 with 32 fractional bits; 48000 Hz gives a
    // step a little above 1.088.
    const std::uint64_t stride = (static_cast<std::uint64_t>(m_sampleRate) << 32) / 44100;
    std::uint64_t pos = 0;
    for (std::size_t i = 0; i < length; ++i, pos += stride) {
        const std::size_t f = static_cast<std::size_t>(pos >> 32);
        const std::int64_t frac = static_cast<std::int64_t>(pos & 0xFFFFFFFFu);
        const std::int64_t a = frameValue(f);
        // The last frame is paired with itself, so the tail holds its value instead of reading
        // past the data.
        const std::int64_t c = f + 1 < frames ? frameValue(f + 1) : a;
        // The difference times a 32-bit fraction stays well within 64 bits, and the shift scales
        // it back down to a share of the gap.
        m_data[i] = ToByte(static_cast<std::int32_t>(a + ((c - a) * frac >> 32)));
    }
}

// For example, a 5-byte source gives a copy of length 8: the first 4 source bytes, then four bytes
// of 128, with 3 returned. An empty or 1-byte source gives a single 128 and returns 0.
int PowerOfTwoCopy(const std::vector<std::uint8_t>& source, std::vector<std::uint8_t>& copy) {
    const std::size_t length = std::bit_ceil(std::max<std::size_t>(source.size(), 1));
    copy.assign(length, 128);
    if (source.size() > 1) std::copy(source.begin(), source.end() - 1, copy.begin());
    return std::countr_zero(length);
}

}  // namespace varno
