// The text song compiler: the commands each construct compiles to, timing, repeats, loops and mistakes.
#include <gtest/gtest.h>

#include "SoundTestSupport.h"
#include "sound/Raskel.h"
#include "sound/SongCompiler.h"

namespace varno {
namespace {

// The track of voice v in a compiled song, after the default volume every track starts
// with ("d" 128).
std::vector<std::uint8_t> Track(const std::vector<std::uint8_t>& song, int v) {
    // Skips the song header: a four-byte format number and one voice-count byte, as SongBytes
    // writes them.
    std::size_t at = 5;
    // Tracks lie back to back, each a four-byte size and then its bytes, so reaching voice v means
    // stepping over every earlier track; v must name a track the song has.
    for (int i = 0;; ++i) {
        // The size is little-endian. The top byte is widened before its shift of 24, so a byte of
        // 0x80 or more does not overflow a signed int.
        const std::uint32_t size = song[at] | song[at + 1] << 8 | song[at + 2] << 16 | static_cast<std::uint32_t>(song[at + 3]) << 24;
        at += 4;
        if (i == v) {
            // An empty track has no default volume to check.
            if (size == 0) return {};
            EXPECT_EQ(song[at], 'd');
            EXPECT_EQ(song[at + 1], 128);
            // Drops the two-byte default volume but keeps the end byte 0xFF. For example, a size
            // of 6 gives four bytes: note, length low, length high, 0xFF.
            return {song.begin() + static_cast<std::ptrdiff_t>(at + 2), song.begin() + static_cast<std::ptrdiff_t>(at + size)};
        }
        at += size;
    }
}

// Expected tracks mix character commands and numbers; each value is narrowed to a byte.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> list) { return {list.begin(), list.end()}; }

// A note compiles to its note number and a 16-bit little-endian length in samples. For example,
// the default quarter is 11025 = 0x2B11, written 0x11, 0x2B. A length over 65535 is split with a
// tie: 66150 becomes 65535 and then 615 (0x67, 0x02).
TEST(SongCompiler, Constructs) {
    const struct {
        const char* text;
        std::vector<std::uint8_t> track;
    } cases[] = {
        {"a", Bytes({45, 0x11, 0x2B, 0xFF})},                     // A4, a quarter: 11025
        {"o5 c8 r16", Bytes({48, 0x89, 0x15, 99, 0xC4, 0x0A, 0xFF})},  // 5512.5 and 2756.25, rounded as time runs
        {"c+2 d-1", Bytes({37, 0x22, 0x56, 37, 0x44, 0xAC, 0xFF})},  // d flat is c sharp
        {"l8 c c.", Bytes({36, 0x89, 0x15, 36, 0x4C, 0x20, 0xFF})},
        {"> c < < c", Bytes({48, 0x11, 0x2B, 24, 0x11, 0x2B, 0xFF})},
        {"t90 v12 @3 @v100 @e2 @s7 @d-3 @y2 @t1", Bytes({'g', 90, 0, 'd', 12, 'f', 3, 'w', 100, 'k', 2, 'e', 7, 'n', 0xFD, 'v', 2, 't', 1, 0xFF})},
        {"@m1,20,-5", Bytes({'s', 1, 20, 0xFB, 0xFF})},
        {"c&c", Bytes({36, 0x11, 0x2B, 'i', 36, 0x11, 0x2B, 0xFF})},
        {"c/g2", Bytes({'j', 36, 43, 0x22, 0x56, 0xFF})},
        {"[c]3", Bytes({36, 0x11, 0x2B, 36, 0x11, 0x2B, 36, 0x11, 0x2B, 0xFF})},
        {"c L d", Bytes({36, 0x11, 0x2B, 38, 0x11, 0x2B, 'h', 0xFD, 0xFF, 0xFF, 0xFF})},
        {"c1.", Bytes({36, 0xFF, 0xFF, 'i', 36, 0x67, 0x02, 0xFF})},  // 66150 in two tied parts
        {"! | ; a comment\nc", Bytes({'l', 36, 0x11, 0x2B, 0xFF})},
        {"@u \"drum.wav\" 100", Bytes({'u', 'd', 'r', 'u', 'm', '.', 'w', 'a', 'v', 0, 100, 0xFF})},
    };
    // Only voice 0 is compared; the source text labels any mismatch.
    for (const auto& c : cases) {
        EXPECT_EQ(Track(CompileSong(c.text), 0), c.track) << c.text;
    }
}

// Going back to "#0" appends "e" after "c" on the same track. The table line fills voice 2, and
// voice 3 is never written.
TEST(SongCompiler, VoicesAndTables) {
    std::string text = "#0 c\n#2 @w4:";
    for (int i = 0; i < 32; ++i) text += " " + std::to_string(i * 8);
    text += "\n  #1 d\n#0 e\n";
    const std::vector<std::uint8_t> song = CompileSong(text);
    EXPECT_EQ(Track(song, 0), Bytes({36, 0x11, 0x2B, 40, 0x11, 0x2B, 0xFF}));
    EXPECT_EQ(Track(song, 1), Bytes({38, 0x11, 0x2B, 0xFF}));
    const std::vector<std::uint8_t> wave = Track(song, 2);
    // 35 bytes: the 'q' command, the table number 4, the 32 entries and the end byte.
    ASSERT_EQ(wave.size(), 35u);
    EXPECT_EQ(wave[0], 'q');
    EXPECT_EQ(wave[1], 4);
    // Index 33 holds entry 31, which is 31 * 8 = 248.
    EXPECT_EQ(wave[33], 248);
    EXPECT_TRUE(Track(song, 3).empty());
}

// Messages give the line and a 1-based column of the offending token, e.g. "x" at column 5 in "c d
// x".
TEST(SongCompiler, Mistakes) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"c d x", "1:5: unknown command \"x\""},
        {"c\n  o9", "2:4: an octave must be from 1 to 8"},
        {"o8 b >c", "1:6: the octave must stay from 1 to 8"},
        {"c65", "1:2: a note length must be from 1 to 64"},
        {"c0", "1:2: a note length must be from 1 to 64"},
        {"[c d", "1:1: a \"[\" without its \"]\""},
        {"c]", "1:2: a \"]\" without its \"[\""},
        {"#x c", "1:1: \"#\" must be followed by a voice number from 0 to 9"},
        {"@w1: 1 2 3", "1:10: a number is missing: a table entry (32 are needed)"},
        {"@q", "1:1: unknown command \"@q\""},
        {"c L d L e", "1:7: a voice has one loop point"},
        {"[[[[c]999]999]999]999", "1:6: the song is too long (a repeat count too large?)"},
        {"@u drum 100", "1:4: a sampled tone needs a file name in quotes"},
        {"c/x", "1:3: a glide needs the note it glides to"},
        {"v300", "1:2: a volume must be from 0 to 255"},
    };
    for (const auto& c : cases) {
        // Only ESongError is caught; any other exception escapes and fails the test.
        try {
            CompileSong(c.text);
            ADD_FAILURE() << c.text << ": no error";
        } catch (const ESongError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.text;
        }
    }
}

// A compiled song plays: the voice sounds for the written length at the written tempo.
TEST(SongCompiler, CompiledSongPlays) {
    THeadlessAudioDevice device;
    TRaskel seq(device);
    ASSERT_EQ(seq.LoadSongBytes(CompileSong("t240 v15 a2")), kSoundOk);
    seq.Play();
    int stopped = -1;
    // stopped stays -1 if voice 0 never stops within 60000 samples.
    for (int i = 0; i < 60000 && stopped < 0; ++i) {
        seq.synth().RenderSample(i, false, false);
        if (seq.synth().voice(0).state == TVoiceState::Stopped) stopped = i;
    }
    // At 240 beats a minute a quarter is 0.25 s, so a half is 22050 samples at 44100 Hz, within
    // two samples.
    EXPECT_NEAR(stopped, 22050, 2);  // a half note at 240 beats a minute: 0.5 s
}

}  // namespace
}  // namespace varno
