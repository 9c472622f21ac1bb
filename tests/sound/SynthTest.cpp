// The synthesizer: tables, voices, envelopes, vibrato, glides and direct control, by exact values and golden renders.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "SoundTestSupport.h"
#include "sound/Raskel.h"
#include "sound/SoundTables.h"

namespace varno {
namespace {

using test::Render;
using test::SampleHash;
using test::SongBytes;
using test::TTrack;

class Synth : public ::testing::Test {
protected:
    THeadlessAudioDevice device;
    TRaskel seq{device};
    TEnveloper& synth = seq.synth();

    std::vector<TTrack> tracks;

    // Starts the tracks on the voices without opening the device.
    void start(std::vector<TTrack> song) {
        tracks = std::move(song);
        for (int v = 0; v < static_cast<int>(tracks.size()); ++v) {
            if (tracks[v].size() > 0) synth.StartVoice(v, tracks[v].bytes());
        }
    }
};

TEST(SoundTables, IncrementsAndSine) {
    const TSoundTables t;
    EXPECT_EQ(t.increment[0], 3184535);
    EXPECT_EQ(t.increment[36], 25453959);
    EXPECT_NEAR(t.increment[45] * 44100.0 / 4294967296.0, 440.4, 0.05);
    EXPECT_NEAR(t.increment[95] * 44100.0 / 4294967296.0, 7990, 1);
    // The constant 6.2831852 falls short of 2 pi: the peak truncates to 126, not 127.
    EXPECT_EQ(t.sine[0], 0);
    EXPECT_EQ(t.sine[512], 126);
    EXPECT_EQ(t.sine[1536], -126);
}

// Note 45, waveform 0, volume 15, velocity 128, envelope position 0: a 440.4 Hz square
// wave of -352 and 351.
TEST_F(Synth, SquareWaveValuesAndPitch) {
    start({TTrack().op('d', {15}).note(45, 11025).end()});
    const std::vector<std::int16_t> out = Render(synth, 8000);
    EXPECT_EQ(out[0], 0);  // the commands run after the first sample's amplitude
    const std::set<std::int16_t> values(out.begin() + 1, out.begin() + 800);
    EXPECT_EQ(values, (std::set<std::int16_t>{-352, 351}));
    EXPECT_NEAR(test::RisingCrossings(out), 440.4 * 8000 / 44100, 1.0);
}

// Envelope speed 5 climbs by 5 on every second sample and holds at 65535: the 32
// entries pass in 26214 samples.
TEST_F(Synth, EnvelopeClimbsAndHolds) {
    start({TTrack().op('d', {15}).note(45, 30000).end()});
    Render(synth, 26214);
    EXPECT_EQ(synth.voice(0).envelopePosition, 65535);
    Render(synth, 4);
    EXPECT_EQ(synth.voice(0).envelopePosition, 65535);
    // The last entry of the initial envelope is 0: the note has faded out.
    const std::vector<std::int16_t> tail = Render(synth, 100);
    EXPECT_TRUE(std::all_of(tail.begin(), tail.end(), [](std::int16_t s) { return s == 0; }));
}

// A tied note keeps the envelope running and does not restart the vibrato delay.
TEST_F(Synth, TieKeepsEnvelopeAndVibratoDelay) {
    start({TTrack().op('d', {15}).op('s', {0, 10, 20}).op('v', {1}).note(45, 100).op('i').note(47, 1000).end()});
    Render(synth, 199);  // up to the sample before the second note
    const TVoice before = synth.voice(0);
    Render(synth, 2);
    const TVoice& after = synth.voice(0);
    EXPECT_GT(after.envelopePosition, before.envelopePosition);
    EXPECT_LT(after.vibratoCountdown, before.vibratoCountdown);  // counting on, not reloaded
    EXPECT_FALSE(after.tie);
}

// A glide moves the increment from the first note's to the second's over its length.
TEST_F(Synth, GlideRunsBetweenTheNotes) {
    const TSoundTables t;
    start({TTrack().op('d', {15}).op('j', {33, 45}).word(2205).end()});
    Render(synth, 2);
    EXPECT_NEAR(synth.voice(0).increment, t.increment[33], t.increment[33] / 50);
    Render(synth, 2205);
    EXPECT_NEAR(synth.voice(0).increment, (t.increment[33] + t.increment[45]) / 2, t.increment[45] / 50);
    Render(synth, 2205);
    EXPECT_NEAR(synth.voice(0).increment, t.increment[45], t.increment[45] / 50);
}

// Direct control: events take effect at their sample time; the voice sounds without a
// song and song notes leave it alone.
TEST_F(Synth, DirectEventsAtTheirSampleTime) {
    const TSoundTables t;
    synth.QueueEvent(3, 100, 1, t.increment[45]);
    synth.QueueEvent(3, 100, 2, 2000);
    synth.QueueEvent(3, 300, 2, 0);
    synth.QueueEvent(12, 0, 2, 2000);  // no such voice: ignored
    const std::vector<std::int16_t> out = Render(synth, 400);
    for (int i = 0; i < 400; ++i) {
        if (i < 100 || i >= 300) {
            EXPECT_EQ(out[i], 0) << i;
        } else {
            EXPECT_NE(out[i], 0) << i;
        }
    }
    EXPECT_EQ(synth.voice(3).increment, t.increment[45]);
    // (103 * 2000) div 2048 - 2000 div 16 = -25
    EXPECT_EQ(out[100], -25);
}

// A writer 64 entries ahead of the reader overwrites unread entries and the queue looks
// empty.
TEST_F(Synth, EventQueueOverrun) {
    for (int i = 0; i < 64; ++i) synth.QueueEvent(0, 0, 2, 1000);
    Render(synth, 1);
    EXPECT_EQ(synth.voice(0).volume, 0);
    EXPECT_TRUE(synth.voice(0).direct);
}

// The master volume scales the mix after the effects; the mix clips to 16 bits.
TEST_F(Synth, MasterVolumeAndClipping) {
    for (int v = 0; v < 10; ++v) {
        synth.QueueEvent(v, 0, 1, 0);
        synth.QueueEvent(v, 0, 2, 65535);
    }
    EXPECT_EQ(Render(synth, 1)[0], -8000);  // ten voices at (103 * 65535) div 2048 - 4095
    synth.SetMasterVolume(128);
    EXPECT_EQ(Render(synth, 1)[0], -4000);
    const std::vector<std::uint8_t> loud(100, 255);
    synth.PlayEffect(loud.data(), 100, 1000, false);
    EXPECT_EQ(Render(synth, 1)[0], 32767);  // (127000 - 8000) * 128 div 256 clips
    synth.SetMasterVolume(-256);
    EXPECT_EQ(Render(synth, 1)[0], -32768);
    synth.SetMasterVolume(0);
    EXPECT_EQ(Render(synth, 1)[0], 0);
}

// Golden renders of 0.1 s: a change in any of them is a change in the sound.
TEST_F(Synth, GoldenRenders) {
    std::vector<std::uint8_t> saw;
    for (int i = 0; i < 32; ++i) saw.push_back(static_cast<std::uint8_t>(i * 8));
    std::vector<std::uint8_t> swell;
    for (int i = 0; i < 32; ++i) swell.push_back(static_cast<std::uint8_t>(i < 16 ? i : 200));
    TTrack sawTrack;
    sawTrack.op('q', {3});
    for (std::uint8_t b : saw) sawTrack.byte(b);
    sawTrack.op('f', {3}).op('d', {15}).note(57, 11025).end();
    TTrack swellTrack;
    swellTrack.op('r', {2});
    for (std::uint8_t b : swell) swellTrack.byte(b);
    swellTrack.op('k', {2}).op('e', {40}).op('d', {15}).note(50, 11025).end();

    const struct {
        const char* name;
        TTrack track;
        const char* hash;
    } cases[] = {
        {"square", TTrack().op('d', {15}).note(45, 11025).end(), "663fa890d4e644d9"},
        {"saw", sawTrack, "59b2f37f99ae56f0"},
        {"noise", TTrack().op('f', {95}).op('d', {15}).note(45, 11025).end(), "32f4c5d46727d49d"},
        {"envelope", swellTrack, "b8d5932f36fe2919"},
        {"vibrato", TTrack().op('s', {1, 20, 40}).op('d', {15}).note(45, 11025).end(), "8168d052a57dfc6d"},
        {"detune", TTrack().op('n', {0xF6}).op('d', {15}).op('w', {64}).note(45, 11025).end(), "abe26594cf5cb2f0"},
        {"glide", TTrack().op('d', {15}).op('j', {33, 57}).word(2205).end(), "dbf2b6fa7fb3a609"},
        {"one-shot", TTrack().op('t', {1}).op('d', {15}).note(45, 200).note(48, 11025).end(), "52dd180764ac61cb"},
        {"staccato", TTrack().op('d', {15}).note(60, 441).rest(441).note(64, 441).rest(441).note(67, 2205).end(), "487636f62306e1ab"},
    };
    for (const auto& c : cases) {
        THeadlessAudioDevice dev;
        TRaskel fresh(dev);
        ASSERT_EQ(fresh.LoadSongBytes(SongBytes({c.track})), 0);
        fresh.synth().StartVoice(0, c.track.bytes());
        const std::vector<std::int16_t> out = Render(fresh.synth(), 4410);
        EXPECT_EQ(SampleHash(out), c.hash) << c.name << ": samples in " << test::DumpSamples(c.name, out);
    }
}

}  // namespace
}  // namespace varno
