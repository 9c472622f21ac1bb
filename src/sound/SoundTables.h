// The synthesizer's fixed tables: the sine table, the note periods and the phase increments of the 96 notes.
#pragma once

#include <array>
#include <cstdint>

namespace varno {

constexpr int kNoteCount = 96;
constexpr int kSineSize = 2048;
constexpr int kSampleRate = 44100;

// Made once per synthesizer (they are small and their making is cheap).
struct TSoundTables {
    TSoundTables();
    // Entry i = trunc(sin(i * 6.2831852 / 2048) * 127): the constant as written, not 2 pi.
    std::array<std::int8_t, kSineSize> sine{};
    // The phase increment of each note: trunc(7330908160 * 65536 / (period * 44100)).
    std::array<std::int32_t, kNoteCount> increment{};
};

// The note periods by octave rows of 12 notes from C to B (octaves 1 to 8).
extern const std::array<std::int32_t, kNoteCount> kNotePeriods;

}  // namespace varno
