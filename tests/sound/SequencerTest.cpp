// The sequencer: song files and their status codes, the commands' timing, sync points and bad command bytes.
#include <gtest/gtest.h>

#include "SoundTestSupport.h"
#include "support/TestSupport.h"
#include "sound/Raskel.h"

namespace varno {
namespace {

using test::Render;
using test::SongBytes;
using test::TTrack;

class Sequencer : public ::testing::Test {
protected:
    THeadlessAudioDevice device;
    TRaskel seq{device};
    TEnveloper& synth = seq.synth();

    void play(const std::vector<TTrack>& tracks, std::int32_t format = 1200) {
        ASSERT_EQ(seq.LoadSongBytes(SongBytes(tracks, format)), format > 1200 ? kSoundNewerFormat : kSoundOk);
        seq.Play();
    }
    // Samples rendered until voice v stops (at most limit).
    int samplesUntilStopped(int v, int limit = 200000) {
        for (int i = 0; i < limit; ++i) {
            synth.RenderSample(i, i % 2 == 1, i % 2 == 1);
            if (synth.voice(v).state == TVoiceState::Stopped) return i;
        }
        return -1;
    }
};

// "d" 15, note 45 of length 11025, end: half a second at tempo 120; "g" changes the rate
// of the ticks for every voice.
TEST_F(Sequencer, NoteLengthFollowsTheTempo) {
    const struct {
        int tempo;
        int samples;
    } cases[] = {{120, 22050}, {240, 11025}, {60, 44100}};
    for (const auto& c : cases) {
        THeadlessAudioDevice dev;
        TRaskel fresh(dev);
        ASSERT_EQ(fresh.LoadSongBytes(SongBytes({TTrack().op('g').word(c.tempo).op('d', {15}).note(45, 11025).end()})), 0);
        fresh.Play();
        int stopped = -1;
        for (int i = 0; i < 100000 && stopped < 0; ++i) {
            fresh.synth().RenderSample(i, false, false);
            if (fresh.synth().voice(0).state == TVoiceState::Stopped) stopped = i;
        }
        EXPECT_NEAR(stopped, c.samples, 1) << "tempo " << c.tempo;
    }
}

TEST_F(Sequencer, JumpLoopWithoutANoteEndsTheVoice) {
    play({TTrack().op('h').dword(0), TTrack().op('d', {15}).op('h').dword(-2)});
    EXPECT_EQ(samplesUntilStopped(0), 0);
    EXPECT_EQ(synth.voice(1).state, TVoiceState::Stopped);
    // A loop that holds a note goes on.
    play({TTrack().op('d', {15}).note(45, 100).op('h').dword(-5)});
    EXPECT_EQ(samplesUntilStopped(0, 5000), -1);
}

// Two voices reaching "l" resume together; a voice that ends releases one that waits.
TEST_F(Sequencer, SyncPoints) {
    play({TTrack().note(40, 50).op('l').note(40, 5000).end(), TTrack().note(50, 150).op('l').note(50, 5000).end()});
    Render(synth, 150);
    EXPECT_EQ(synth.voice(0).state, TVoiceState::Waiting);
    EXPECT_EQ(synth.voice(1).state, TVoiceState::Playing);
    Render(synth, 200, 150);
    EXPECT_EQ(synth.voice(0).state, TVoiceState::Playing);
    EXPECT_EQ(synth.voice(1).state, TVoiceState::Playing);
    EXPECT_EQ(synth.voice(0).nextTime, synth.voice(1).nextTime);

    play({TTrack().note(40, 50).op('l').note(40, 5000).end(), TTrack().note(50, 150).end()});
    Render(synth, 150);
    EXPECT_EQ(synth.voice(0).state, TVoiceState::Waiting);
    Render(synth, 200, 150);
    EXPECT_EQ(synth.voice(1).state, TVoiceState::Stopped);
    EXPECT_EQ(synth.voice(0).state, TVoiceState::Playing);
}

TEST_F(Sequencer, SongStatusCodes) {
    play({TTrack().note(45, 100).end()});
    EXPECT_EQ(seq.LoadSongBytes(SongBytes({TTrack().end()}, 1200, 9)), kSoundSongInvalid);
    EXPECT_TRUE(seq.hasTrack(0));  // the previous song stays
    EXPECT_EQ(seq.LoadSongBytes(SongBytes({TTrack().note(45, 100).end()}, 2000)), kSoundNewerFormat);
    EXPECT_TRUE(seq.hasTrack(0));
    std::vector<std::uint8_t> tooLong = SongBytes({TTrack().end(), TTrack().end()});
    tooLong[5 + 4 + 1] = 200;  // the second track claims 200 bytes
    EXPECT_EQ(seq.LoadSongBytes(tooLong), kSoundSongInvalid);
    EXPECT_FALSE(seq.hasTrack(0));  // the tracks read so far are freed
    EXPECT_EQ(seq.LoadSongBytes(std::vector<std::uint8_t>{1, 2}), kSoundSongInvalid);
    EXPECT_EQ(seq.LoadSong("/nonexistent/song.rsk"), kSoundFileError);
    test::TTempDir dir;
    const std::vector<std::uint8_t> song = SongBytes({TTrack().note(45, 100).end()});
    test::WriteBytes(dir.path() / "a.rsk", std::string(song.begin(), song.end()));
    EXPECT_EQ(seq.LoadSong(dir.path() / "a.rsk"), kSoundOk);
    EXPECT_EQ(seq.Play(), kSoundOk);
    EXPECT_EQ(synth.voice(0).state, TVoiceState::Playing);
}

// Operands out of range are ignored with their bytes skipped; the track goes on.
TEST_F(Sequencer, TableCommandsAndRanges) {
    std::vector<int> high(32, 200);
    TTrack t;
    t.op('r', {3});
    for (int v : high) t.byte(v);
    t.op('q', {96});
    for (int i = 0; i < 32; ++i) t.byte(1);
    t.op('k', {16}).op('f', {120}).op('m').byte('x').byte(0).op('o').byte(0).op('p');
    t.op('w', {64}).op('n', {0xFE}).op('t', {1}).op('v', {2}).op('e', {9}).op('d', {15}).note(45, 100).end();
    play({t});
    Render(synth, 1);
    const TVoice& v = synth.voice(0);
    for (int j = 0; j < 32; ++j) EXPECT_EQ(synth.envelope(3)[j], 15) << j;
    for (int w = 0; w < 95; ++w) EXPECT_EQ(synth.waveform(w)[0], 103) << w;  // "q" 96: nothing defined
    EXPECT_EQ(v.envelope, synth.envelope(0));
    EXPECT_EQ(v.tone, 120);
    EXPECT_EQ(v.velocity, 64);
    EXPECT_EQ(v.detune, -2);
    EXPECT_TRUE(v.oneShot);
    EXPECT_EQ(v.vibratoDelay, 2 * 44100);
    EXPECT_EQ(v.envelopeSpeed, 9);
    EXPECT_EQ(v.volume, 15);
    EXPECT_EQ(v.nextTime, 200);
}

// Bad command bytes end the voice, never the song; truncated commands are not read past
// the track's end.
TEST_F(Sequencer, BadBytesEndTheVoice) {
    const struct {
        const char* name;
        TTrack track;
        std::size_t position;  // where the voice stands afterwards
    } cases[] = {
        {"byte 97", TTrack().op('d', {15}).byte(97).note(45, 100), 3},
        {"byte 200", TTrack().byte(200), 1},
        {"end byte", TTrack().end(), 0},
        {"truncated note", TTrack().byte(45).byte(1), 0},
        {"truncated q", TTrack().op('q', {3, 1, 2, 3}), 0},
        {"text without end", TTrack().op('m').byte('a'), 0},
        {"u without tone", TTrack().op('u').byte('a').byte(0), 0},
        {"jump outside", TTrack().op('h').dword(1000), 0},
        {"jump before", TTrack().op('h').dword(-1), 0},
    };
    for (const auto& c : cases) {
        play({c.track, TTrack().note(45, 1000).end()});
        Render(synth, 2);
        EXPECT_EQ(synth.voice(0).state, TVoiceState::Stopped) << c.name;
        EXPECT_EQ(synth.voice(0).songPos, c.position) << c.name;
        EXPECT_EQ(synth.voice(1).state, TVoiceState::Playing) << c.name;
    }
}

TEST_F(Sequencer, StopEndsVoicesAndLoopingEffects) {
    play({TTrack().note(45, 10000).end()});
    const std::vector<std::uint8_t> fx(1000, 200);
    synth.PlayEffect(fx.data(), 1000, 10, true);
    synth.PlayEffect(fx.data(), 1000, 10, false);
    Render(synth, 10);
    seq.Stop();
    EXPECT_EQ(synth.voice(0).state, TVoiceState::Stopped);
    EXPECT_EQ(synth.effect(1).remaining, 0);
    EXPECT_EQ(synth.effect(2).remaining, 990);  // plays out
}

// "u" loads a WAV file as a sampled tone; at note 36 it plays one step of the tone per
// output sample, once, and then holds silence.
TEST_F(Sequencer, SampledTone) {
    test::TTempDir dir;
    std::string data;
    for (int i = 0; i < 1000; ++i) data.push_back(static_cast<char>(i % 2 ? 228 : 28));
    test::WriteBytes(dir.path() / "tone.wav", test::Wav({1, 1, 44100, 8}, data));
    const std::string name = (dir.path() / "tone.wav").string();
    TTrack t;
    t.op('u');
    for (char c : name) t.byte(static_cast<unsigned char>(c));
    t.byte(0).byte(100).op('f', {100}).op('d', {15}).note(36, 2000).end();
    play({t});
    const std::vector<std::int16_t> out = Render(synth, 1100);
    const TVoice& v = synth.voice(0);
    EXPECT_EQ(synth.sampledTone(100).width, 10);
    EXPECT_EQ(v.tone, 100);
    EXPECT_TRUE(v.oneShot);
    EXPECT_EQ(v.increment, (1 << 22) / 388 * 388);  // just below one entry per sample
    EXPECT_NE(out[10], out[11]);                       // the tone alternates
    EXPECT_EQ(out[1090], out[1091]);                   // and then holds
    // Loading again into the same slot moves the voices on it back to waveform 0 first.
    synth.LoadSampledTone(name, 100);
    EXPECT_EQ(synth.voice(0).tone, 0);
    EXPECT_EQ(synth.voice(0).waveform, synth.waveform(0));
    EXPECT_FALSE(synth.voice(0).oneShot);
}

TEST_F(Sequencer, ToneTable) {
    test::TTempDir dir;
    std::string table(3072 + 512, '\0');
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<char>(i % 7);
    test::WriteBytes(dir.path() / "tones.wdt", table);
    EXPECT_TRUE(seq.LoadToneTable(dir.path() / "tones.wdt"));
    EXPECT_EQ(synth.waveform(1)[0], 32 % 7);
    EXPECT_EQ(synth.envelope(15)[31], (3072 + 512 - 1) % 7);
    // A shorter table fills what it covers.
    THeadlessAudioDevice dev;
    TRaskel fresh(dev);
    test::WriteBytes(dir.path() / "short.wdt", std::string(40, '\x05'));
    EXPECT_TRUE(fresh.LoadToneTable(dir.path() / "short.wdt"));
    EXPECT_EQ(fresh.synth().waveform(0)[31], 5);
    EXPECT_EQ(fresh.synth().waveform(1)[7], 5);
    EXPECT_EQ(fresh.synth().waveform(1)[8], 103);
    EXPECT_FALSE(fresh.LoadToneTable(dir.path() / "none.wdt"));
}

}  // namespace
}  // namespace varno
