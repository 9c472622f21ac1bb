// Reading WAV files: every encoding, mix-down, resampling, chunk layouts and rejected headers.
#include <gtest/gtest.h>

#include <cstring>

#include "SoundTestSupport.h"
#include "sound/WavLoader.h"
#include "support/TestSupport.h"

namespace varno {
namespace {

using test::Chunk;
using test::FmtBody;
using test::PutLE;
using test::Riff;
using test::TWavSpec;
using test::Wav;

// Gives the four little-endian bytes of the float's bit pattern, copied through memcpy rather than
// a pointer cast; Float64 below does the same with eight bytes for a double.
std::string Float32(float f) {
    std::uint32_t u = 0;
    std::memcpy(&u, &f, 4);
    std::string out;
    PutLE(out, u, 4);
    return out;
}
std::string Float64(double f) {
    std::uint64_t u = 0;
    std::memcpy(&u, &f, 8);
    std::string out;
    PutLE(out, u, 8);
    return out;
}

// Three samples -1.0 (or the lowest code), 0 and +0.5 in each encoding.
TEST(WavLoader, Encodings) {
    // Each case holds the same three samples, so every encoding must give the same 8-bit unsigned
    // output: full negative scale maps to 0, zero to the midpoint 128 and half positive scale to
    // 192.
    const struct {
        const char* name;
        TWavSpec spec;
        std::string data;
    } cases[] = {
        {"8-bit", {1, 1, 44100, 8}, std::string("\x00\x80\xC0", 3)},
        {"16-bit", {1, 1, 44100, 16}, std::string("\x00\x80\x00\x00\x00\x40", 6)},
        {"24-bit", {1, 1, 44100, 24}, std::string("\x00\x00\x80\x00\x00\x00\x00\x00\x40", 9)},
        {"32-bit", {1, 1, 44100, 32}, std::string("\x00\x00\x00\x80\x00\x00\x00\x00\x00\x00\x00\x40", 12)},
        {"float", {3, 1, 44100, 32}, Float32(-1.0f) + Float32(0.0f) + Float32(0.5f)},
        {"double", {3, 1, 44100, 64}, Float64(-1.0) + Float64(0.0) + Float64(0.5)},
    };
    for (const auto& c : cases) {
        // Wav wraps the sample bytes in a RIFF file whose fmt chunk is built from the spec; the
        // ASSERT ends the test at the first failing encoding, so data() is never compared after a
        // failure.
        const TWavLoader wav = TWavLoader::FromBytes(Wav(c.spec, c.data));
        ASSERT_FALSE(wav.failed()) << c.name << ": " << wav.message();
        EXPECT_EQ(wav.data(), (std::vector<std::uint8_t>{0, 128, 192})) << c.name;
    }
}

// The 16-bit rule is (s div 256) + 128, truncated toward zero: -1 and -255 give 128.
TEST(WavLoader, SixteenBitTruncation) {
    std::string data;
    // Each value is written as its two's-complement 16-bit pattern, and the six outputs show the
    // default spec reads them as six 16-bit mono samples.
    for (int s : {-1, -255, -256, 255, 256, 32767}) PutLE(data, static_cast<std::uint16_t>(s), 2);
    const TWavLoader wav = TWavLoader::FromBytes(Wav({}, data));
    // Traced: -256 div 256 = -1 gives 127; 255 div 256 = 0 gives 128; 256 gives 129; 32767 div 256
    // = 127 gives 255.
    EXPECT_EQ(wav.data(), (std::vector<std::uint8_t>{128, 128, 127, 128, 129, 255}));
}

TEST(WavLoader, StereoMixesDown) {
    std::string data;
    // Two stereo frames, left then right in each; the loader averages each pair before the 16-bit
    // rule.
    for (int s : {16000, -4000, 25600, 0}) PutLE(data, static_cast<std::uint16_t>(s), 2);
    const TWavLoader wav = TWavLoader::FromBytes(Wav({1, 2, 44100, 16}, data));
    ASSERT_FALSE(wav.failed()) << wav.message();
    // (16000 - 4000) / 2 = 6000 -> 23 + 128; (25600 + 0) / 2 = 12800 -> 50 + 128
    EXPECT_EQ(wav.data(), (std::vector<std::uint8_t>{151, 178}));
    // channels() keeps the count the file declares, not the mixed-down one.
    EXPECT_EQ(wav.channels(), 2);
}

// Rates that divide 44100 repeat each frame; others are resampled to the right length.
TEST(WavLoader, RatesAndLengths) {
    // The sample rate, the frames in the file and the expected number of output samples at 44100
    // Hz.
    const struct {
        std::uint32_t rate;
        std::size_t frames;
        std::size_t length;
    } cases[] = {{44100, 100, 100}, {22050, 100, 200}, {11025, 100, 400}, {48000, 480, 441},
                 {8000, 80, 441},   {96000, 960, 441},  {32000, 320, 441}, {16000, 16, 44}};
    // Rates that do not divide 44100 scale by 44100 / rate: 48000 Hz with 480 frames gives 441,
    // and 16000 Hz with 16 frames gives 44.1, which the expected 44 shows is rounded down.
    for (const auto& c : cases) {
        // Every sample is 0x90, so the first and last outputs must keep that value whatever the
        // resampling does between them.
        const TWavLoader wav = TWavLoader::FromBytes(Wav({1, 1, c.rate, 8}, std::string(c.frames, '\x90')));
        ASSERT_FALSE(wav.failed()) << c.rate << ": " << wav.message();
        EXPECT_EQ(wav.data().size(), c.length) << c.rate;
        EXPECT_EQ(wav.data().front(), 0x90) << c.rate;
        EXPECT_EQ(wav.data().back(), 0x90) << c.rate;
    }
    // 22050 Hz doubles every sample.
    const TWavLoader wav = TWavLoader::FromBytes(Wav({1, 1, 22050, 8}, "\x10\x20"));
    // Two distinct samples show that each input is repeated in place, not the whole block twice.
    EXPECT_EQ(wav.data(), (std::vector<std::uint8_t>{0x10, 0x10, 0x20, 0x20}));
}

TEST(WavLoader, ChunkLayouts) {
    // fmt and data are shared by the cases; the three data bytes are 8-bit samples that pass
    // through unchanged.
    const std::string fmt = Chunk("fmt ", FmtBody({1, 1, 44100, 8}));
    const std::string data = Chunk("data", "\x01\x02\x03");
    // Format code 0xFFFE is the extensible WAVE format, whose fmt body carries an extension naming
    // the real encoding.
    std::string extensible = FmtBody({0xFFFE, 1, 44100, 16});
    // 22 counts the extension that follows: 2 bytes of valid bits, 4 of channel mask and a 16-byte
    // sub-format.
    PutLE(extensible, 22, 2);      // extra size
    PutLE(extensible, 16, 2);      // valid bits
    PutLE(extensible, 4, 4);       // channel mask
    PutLE(extensible, 1, 2);       // sub-format: PCM ...
    // These 14 bytes complete the 16-byte sub-format after the two bytes written above.
    extensible += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    // A data header built by hand so its size can claim 1000000 bytes while only three follow; the
    // case expects those three to be read rather than a failure.
    std::string claimsMore = "data";
    PutLE(claimsMore, 1000000, 4);
    claimsMore += "\x01\x02\x03";
    const struct {
        const char* name;
        std::string file;
        std::vector<std::uint8_t> expected;
    } cases[] = {
        {"JUNK and LIST first", Riff(Chunk("JUNK", std::string(28, '\0')) + Chunk("LIST", "INFOabc") + fmt + data), {1, 2, 3}},
        {"fact, cue after", Riff(fmt + Chunk("fact", "\x03\0\0\0") + data + Chunk("cue ", std::string(5, 'c'))), {1, 2, 3}},
        {"odd chunk without pad", Riff(Chunk("LIST", "odd", false) + fmt + data), {1, 2, 3}},
        {"data before fmt", Riff(data + fmt), {1, 2, 3}},
        {"data claims more", Riff(fmt + claimsMore), {1, 2, 3}},
        {"extensible", Riff(Chunk("fmt ", extensible) + Chunk("data", std::string("\x00\x40", 2))), {192}},
        {"no data", Riff(fmt), {}},
    };
    for (const auto& c : cases) {
        const TWavLoader wav = TWavLoader::FromBytes(c.file);
        // Only format and file errors count as failures here, so the "no data" case passes and is
        // checked through noData below; the extensible case's 16-bit sample 16384 gives 64 + 128 =
        // 192.
        EXPECT_FALSE(wav.formatError() || wav.fileError()) << c.name << ": " << wav.message();
        EXPECT_EQ(wav.data(), c.expected) << c.name;
    }
    // A fmt chunk with no data chunk is reported as noData, apart from the format errors.
    EXPECT_TRUE(TWavLoader::FromBytes(Riff(fmt)).noData());
}

TEST(WavLoader, RejectedHeaders) {
    const struct {
        const char* name;
        std::string file;
        const char* message;
    } cases[] = {
        {"not RIFF", "hello world, this is text", "not a WAV file (no RIFF WAVE header)"},
        {"empty", "", "not a WAV file (no RIFF WAVE header)"},
        {"RIFX", "RIFX\0\0\0\0WAVE", "a RIFX file (big-endian or 64-bit WAV) is not supported"},
        {"no fmt", Riff(Chunk("data", "abc")), "no fmt chunk: not a WAV file this reader can decode"},
        {"short fmt", Riff(Chunk("fmt ", "abcd") + Chunk("data", "a")), "the fmt chunk is too short"},
        {"ADPCM", Wav({2, 1, 44100, 4}, "ab"), "Microsoft ADPCM is not supported (only PCM and float)"},
        {"12-bit", Wav({1, 1, 44100, 12, 2}, "ab"), "12-bit PCM is not supported (8, 16, 24 or 32 bits)"},
        {"16-bit float", Wav({3, 1, 44100, 16}, "ab"), "16-bit float is not supported (32 or 64 bits)"},
        {"no channels", Wav({1, 0, 44100, 16, 2}, "ab"), "the file declares no channels"},
        {"rate 0", Wav({1, 1, 0, 16}, "ab"), "a sample rate of 0 Hz is not supported (1000 to 384000)"},
        {"rate 1", Wav({1, 1, 1, 16}, "ab"), "a sample rate of 1 Hz is not supported (1000 to 384000)"},
        {"align 0", Wav({1, 1, 44100, 16, 0}, "ab"), "the block alignment 0 is smaller than one frame (2 bytes)"},
        {"huge channel count", Wav({1, 65535, 44100, 16, 4}, "ab"),
         "the block alignment 4 is smaller than one frame (131070 bytes)"},
    };
    for (const auto& c : cases) {
        const TWavLoader wav = TWavLoader::FromBytes(c.file);
        EXPECT_TRUE(wav.formatError()) << c.name;
        // Worked case "huge channel count": 65535 channels of 2 bytes make a 131070-byte frame,
        // more than the declared alignment of 4.
        EXPECT_EQ(wav.message(), c.message) << c.name;
        EXPECT_TRUE(wav.data().empty()) << c.name;
    }
    // A path that cannot be opened, and a directory, are file errors, not format errors.
    const TWavLoader missing = TWavLoader::FromFile("/nonexistent/x.wav");
    EXPECT_TRUE(missing.fileError());
    test::TTempDir dir;
    EXPECT_TRUE(TWavLoader::FromFile(dir.path()).fileError());  // a directory
}

// A sampled tone of 10000 samples becomes 16384 long (width 14), silent from 9999 on.
TEST(WavLoader, PowerOfTwoCopy) {
    // 10000 lies between 2^13 and 2^14, so the copy holds 16384 samples and the returned width is
    // 14.
    const std::vector<std::uint8_t> source(10000, 7);
    std::vector<std::uint8_t> copy;
    EXPECT_EQ(PowerOfTwoCopy(source, copy), 14);
    ASSERT_EQ(copy.size(), 16384u);
    EXPECT_EQ(copy[9998], 7);
    // The expectations put silence, 128, from index 9999, the source's last index, to the end of
    // the copy.
    EXPECT_EQ(copy[9999], 128);
    EXPECT_EQ(copy[16383], 128);
    // An empty source still gets one sample of silence, with width 0 since 2^0 = 1.
    EXPECT_EQ(PowerOfTwoCopy({}, copy), 0);
    EXPECT_EQ(copy, std::vector<std::uint8_t>{128});
    // Four samples fill 2^2 exactly, and the last one is 128 here too, as at index 9999 above.
    EXPECT_EQ(PowerOfTwoCopy(std::vector<std::uint8_t>(4, 1), copy), 2);
    EXPECT_EQ(copy, (std::vector<std::uint8_t>{1, 1, 1, 128}));
}

}  // namespace
}  // namespace varno
