// Helpers of the sound tests: song bytes, WAV bytes, offline renders and their checksums.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "sound/Enveloper.h"
#include "sound/device/headless/HeadlessAudioDevice.h"

namespace varno::test {

// One track's commands, written the way a song file holds them.
class TTrack {
public:
    TTrack& note(int n, int length) { return byte(n).word(length); }
    TTrack& rest(int length) { return byte(99).word(length); }
    TTrack& byte(int b) {
        m_bytes.push_back(static_cast<std::uint8_t>(b));
        return *this;
    }
    TTrack& op(char c, std::initializer_list<int> operands = {}) {
        byte(static_cast<unsigned char>(c));
        for (int v : operands) m_bytes.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    TTrack& word(int v) {
        m_bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
        m_bytes.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
        return *this;
    }
    TTrack& dword(std::int32_t v) {
        for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<std::uint8_t>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
        return *this;
    }
    TTrack& end() { return byte(0xFF); }
    std::size_t size() const { return m_bytes.size(); }
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

// A song file: format number, voice count, ten tracks (missing ones empty).
inline std::vector<std::uint8_t> SongBytes(const std::vector<TTrack>& tracks, std::int32_t format = 1200, int voices = 10) {
    TTrack out;
    out.dword(format).byte(voices);
    for (int v = 0; v < 10; ++v) {
        if (v < static_cast<int>(tracks.size())) {
            out.dword(static_cast<std::int32_t>(tracks[v].size()));
            for (std::uint8_t b : tracks[v].bytes()) out.byte(b);
        } else {
            out.dword(0);
        }
    }
    return out.bytes();
}

// Renders count samples as a fill would (the steps alternate, starting false).
inline std::vector<std::int16_t> Render(TEnveloper& synth, int count, std::int64_t clock = 0) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(count));
    bool step = false;
    for (auto& s : out) {
        s = synth.RenderSample(clock++, step, step);
        step = !step;
    }
    return out;
}

// FNV-1a over the samples' bytes, as 16 hex digits.
inline std::string SampleHash(const std::vector<std::int16_t>& samples) {
    std::uint64_t h = 1469598103934665603ULL;
    for (std::int16_t s : samples) {
        const auto u = static_cast<std::uint16_t>(s);
        for (int i = 0; i < 2; ++i) {
            h ^= (u >> (8 * i)) & 0xFF;
            h *= 1099511628211ULL;
        }
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// Writes the samples as text (one per line) for a reviewer to look at after a mismatch,
// and returns the file's path.
inline std::string DumpSamples(const std::string& name, const std::vector<std::int16_t>& samples) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / ("varno-sound-" + name + ".txt");
    if (std::FILE* f = std::fopen(file.c_str(), "w")) {
        for (std::int16_t s : samples) std::fprintf(f, "%d\n", s);
        std::fclose(f);
    }
    return file.string();
}

// Sign changes from negative to non-negative: a tone's cycles.
inline int RisingCrossings(const std::vector<std::int16_t>& samples) {
    int n = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) n += samples[i - 1] < 0 && samples[i] >= 0;
    return n;
}

// The little-endian bytes of a WAV file: a fmt chunk of the given fields, then data.
struct TWavSpec {
    int tag = 1;
    int channels = 1;
    std::uint32_t rate = 44100;
    int bits = 16;
    int blockAlign = -1;  // -1: channels * bits / 8
};
inline void PutLE(std::string& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
inline std::string Chunk(const std::string& id, const std::string& body, bool pad = true) {
    std::string out = id;
    PutLE(out, body.size(), 4);
    out += body;
    if (pad && (body.size() & 1)) out.push_back('\0');
    return out;
}
inline std::string FmtBody(const TWavSpec& spec) {
    const int align = spec.blockAlign >= 0 ? spec.blockAlign : spec.channels * spec.bits / 8;
    std::string fmt;
    PutLE(fmt, static_cast<std::uint64_t>(spec.tag), 2);
    PutLE(fmt, static_cast<std::uint64_t>(spec.channels), 2);
    PutLE(fmt, spec.rate, 4);
    PutLE(fmt, static_cast<std::uint64_t>(spec.rate) * static_cast<std::uint64_t>(align), 4);
    PutLE(fmt, static_cast<std::uint64_t>(align), 2);
    PutLE(fmt, static_cast<std::uint64_t>(spec.bits), 2);
    return fmt;
}
inline std::string Riff(const std::string& chunks) {
    std::string out = "RIFF";
    PutLE(out, 4 + chunks.size(), 4);
    return out + "WAVE" + chunks;
}
inline std::string Wav(const TWavSpec& spec, const std::string& data) {
    return Riff(Chunk("fmt ", FmtBody(spec)) + Chunk("data", data));
}

}  // namespace varno::test
