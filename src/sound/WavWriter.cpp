// The streaming WAV writer.
#include "sound/WavWriter.h"

#include <algorithm>

namespace varno {
namespace {

// Writes 16-bit mono WAV audio as a stream. The constructor writes a header with a count of 0.
// Each appended sample goes into a 4096-entry buffer that is written out as little-endian bytes
// whenever it fills. finish flushes the rest, seeks back to the start, rewrites the header with
// the real count and closes the file. The cap here keeps the RIFF size 36 + 2n within 32 bits:
// (4294967295 - 36) / 2 = 2147483629 samples.
constexpr std::int64_t kMaxSamples = (0xFFFFFFFFLL - 36) / 2;

void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutU16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

}  // namespace

std::string WavHeader(std::uint32_t sampleCount) {
    // finish never passes more than the cap, so 36 + dataBytes stays within 32 bits.
    const std::uint32_t dataBytes = sampleCount * 2;
    std::string h = "RIFF";
    PutU32(h, 36 + dataBytes);
    h += "WAVEfmt ";
    PutU32(h, 16);
    PutU16(h, 1);           // PCM
    PutU16(h, 1);           // mono
    PutU32(h, 44100);       // samples per second
    PutU32(h, 44100 * 2);   // bytes per second
    PutU16(h, 2);           // block alignment
    PutU16(h, 16);          // bits per sample
    h += "data";
    PutU32(h, dataBytes);
    return h;
}

TWavWriter::TWavWriter(const std::filesystem::path& file) {
    m_file = std::fopen(file.c_str(), "wb");
    if (m_file == nullptr) return;
    const std::string header = WavHeader(0);
    std::fwrite(header.data(), 1, header.size(), m_file);
}

TWavWriter::~TWavWriter() { finish(); }

void TWavWriter::append(std::int16_t sample) {
    // After finish, or if the open failed, m_file is null and samples are dropped, as they are
    // past the cap.
    if (m_file == nullptr || m_samples >= kMaxSamples) return;
    m_buffer[m_buffered++] = sample;
    ++m_samples;
    if (m_buffered == std::size(m_buffer)) flushBuffer();
}

void TWavWriter::append(std::span<const std::int16_t> samples) {
    for (const std::int16_t s : samples) append(s);
}

void TWavWriter::flushBuffer() {
    unsigned char bytes[sizeof(m_buffer)];
    for (std::size_t i = 0; i < m_buffered; ++i) {
        // The cast keeps the two's-complement bits: -2 becomes 0xFFFE and is written as the bytes
        // FE FF.
        const auto u = static_cast<std::uint16_t>(m_buffer[i]);
        bytes[2 * i] = static_cast<unsigned char>(u & 0xFF);
        bytes[2 * i + 1] = static_cast<unsigned char>(u >> 8);
    }
    std::fwrite(bytes, 1, 2 * m_buffered, m_file);
    m_buffered = 0;
}

void TWavWriter::finish() {
    if (m_file == nullptr) return;
    flushBuffer();
    const std::string header = WavHeader(static_cast<std::uint32_t>(std::min(m_samples, kMaxSamples)));
    // The new header has the same 44 bytes as the placeholder, so it overwrites it exactly.
    std::fseek(m_file, 0, SEEK_SET);
    std::fwrite(header.data(), 1, header.size(), m_file);
    std::fclose(m_file);
    // Clearing the handle makes the destructor's later call to finish do nothing.
    m_file = nullptr;
}

}  // namespace varno
