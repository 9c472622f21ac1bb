// TWavWriter: writes 16-bit mono 44100 Hz samples to a WAV file as they come.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

namespace varno {

// The header is written first with sizes of 0 and completed by finish() (or the
// destructor), so a long recording never sits in memory. A file past the format's 4 GiB
// is not written: samples beyond that are dropped.
class TWavWriter {
public:
    // Opens the file for writing; ok() tells whether that worked.
    explicit TWavWriter(const std::filesystem::path& file);
    ~TWavWriter();
    TWavWriter(const TWavWriter&) = delete;
    TWavWriter& operator=(const TWavWriter&) = delete;

    bool ok() const { return m_file != nullptr; }
    void append(std::int16_t sample);
    void append(std::span<const std::int16_t> samples);
    // Completes the header and closes the file; further appends are ignored.
    void finish();
    std::int64_t samples() const { return m_samples; }

private:
    void flushBuffer();

    std::FILE* m_file = nullptr;
    std::int64_t m_samples = 0;
    std::int16_t m_buffer[4096] = {};
    std::size_t m_buffered = 0;
};

// The 44-byte header of a 16-bit mono 44100 Hz WAV file of sampleCount samples.
std::string WavHeader(std::uint32_t sampleCount);

}  // namespace varno
