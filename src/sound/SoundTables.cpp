// The fixed tables of the synthesizer.
#include "sound/SoundTables.h"

#include <cmath>

namespace varno {

// Defines the 96 note periods. The TSoundTables constructor fills the sine table and turns each
// period into a phase increment, so a shorter period gives a larger increment.
const std::array<std::int32_t, kNoteCount> kNotePeriods = {
    3421, 3228, 3047, 2876, 2715, 2562, 2419, 2283, 2155, 2034, 1920, 1812,  // octave 1
    1711, 1614, 1524, 1438, 1358, 1281, 1210, 1142, 1078, 1017, 960,  906,   // octave 2
    855,  807,  762,  719,  679,  641,  605,  571,  539,  509,  480,  453,   // octave 3
    428,  404,  381,  360,  339,  320,  302,  285,  269,  254,  240,  227,   // octave 4
    214,  202,  190,  180,  170,  160,  151,  143,  135,  127,  120,  113,   // octave 5
    107,  101,  95,   90,   85,   80,   76,   71,   67,   64,   60,   57,    // octave 6
    53,   50,   48,   45,   42,   40,   38,   36,   34,   32,   30,   28,    // octave 7
    27,   25,   24,   22,   21,   20,   19,   18,   17,   16,   15,   14,    // octave 8
};

TSoundTables::TSoundTables() {
    for (int i = 0; i < kSineSize; ++i) {
        // Entries stay within -127..127, and truncation toward zero treats the positive and
        // negative halves alike.
        sine[i] = static_cast<std::int8_t>(std::trunc(std::sin(i * 6.2831852 / 2048) * 127));
    }
    // Exact integers: the numerator fits 64 bits (about 4.8e14).
    constexpr std::int64_t kNumerator = 7330908160LL * 65536;
    for (int n = 0; n < kNoteCount; ++n) {
        // Integer division truncates. Period 3421 gives about 3.18 million and period 14 about 778
        // million, both within int32.
        increment[n] = static_cast<std::int32_t>(kNumerator / (static_cast<std::int64_t>(kNotePeriods[n]) * kSampleRate));
    }
}

}  // namespace varno
