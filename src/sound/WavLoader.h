// TWavLoader: reads a WAV file into the 8-bit unsigned, 44100 Hz mono samples the synthesizer plays.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace varno {

// Reads what people have: integer PCM of 8, 16, 24 and 32 bits and float of 32 and 64
// bits (also as WAVE_FORMAT_EXTENSIBLE), any number of channels mixed down to one, any
// rate from 1000 to 384000 Hz, chunks in any order with LIST, fact, cue, JUNK and the
// like skipped, odd-sized chunks with or without their pad byte. Nothing in the header
// is trusted: a chunk that claims more bytes than the file has ends with the file, and
// counts that would make the sound absurdly long are refused.
//
// A 16-bit sample s becomes the byte (s div 256) + 128 (truncated toward zero); other
// depths are first brought to 16 bits. Rates that divide 44100 repeat each frame
// 44100/rate times; other rates are resampled by linear interpolation.
//
// The three flags: file error (the file cannot be read), format error (not a WAV file
// this reader can decode; message() says why), no data (no data chunk: an empty sound).
class TWavLoader {
public:
    // Longest result, in samples (about 25 minutes).
    static constexpr std::size_t kMaxSamples = std::size_t{1} << 26;
    // Largest file read.
    static constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{1} << 30;

    static TWavLoader FromFile(const std::filesystem::path& file);
    static TWavLoader FromBytes(std::string_view bytes);

    bool fileError() const { return m_fileError; }
    bool formatError() const { return m_formatError; }
    bool noData() const { return m_noData; }
    bool failed() const { return m_fileError || m_formatError || m_noData; }
    // Why the file was refused (empty when it was not).
    const std::string& message() const { return m_message; }

    const std::vector<std::uint8_t>& data() const { return m_data; }

    // The format as the file declares it (0 where the file has no fmt chunk).
    int formatTag() const { return m_formatTag; }  // after EXTENSIBLE is resolved: 1 PCM, 3 float
    int channels() const { return m_channels; }
    std::uint32_t sampleRate() const { return m_sampleRate; }
    int blockAlign() const { return m_blockAlign; }
    int bitsPerSample() const { return m_bits; }
    std::uint64_t frames() const { return m_frames; }
    // The chunk ids in file order ("fmt ", "LIST", "data", ...).
    const std::vector<std::string>& chunks() const { return m_chunks; }

private:
    void parse(std::string_view bytes);
    void fail(std::string message);
    void decode(std::string_view samples);

    std::vector<std::uint8_t> m_data;
    bool m_fileError = false;
    bool m_formatError = false;
    bool m_noData = false;
    std::string m_message;
    int m_formatTag = 0;
    int m_channels = 0;
    std::uint32_t m_sampleRate = 0;
    int m_blockAlign = 0;
    int m_bits = 0;
    std::uint64_t m_frames = 0;
    std::vector<std::string> m_chunks;
};

// The power-of-two copy of a sampled tone: the smallest power of two at least the
// source's length (at least 1), the source's bytes except its last, then silence (128).
// Returns the width, log2 of the copy's length.
int PowerOfTwoCopy(const std::vector<std::uint8_t>& source, std::vector<std::uint8_t>& copy);

}  // namespace varno
