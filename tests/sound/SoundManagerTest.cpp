// The sound natives' behaviour: effect handles, music files, the sound switch, MIDI commands, recording.
#include <gtest/gtest.h>

#include "SoundTestSupport.h"
#include "base/Path.h"
#include "runtime/NativeRegistry.h"
#include "runtime/ValueOps.h"
#include "sound/SoundLayer.h"
#include "sound/SoundNatives.h"
#include "support/TestSupport.h"

namespace varno {
namespace {

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.path() / "Kernel");
        const std::vector<std::uint8_t> song =
            test::SongBytes({test::TTrack().op('d', {15}).note(45, 50000).end(), test::TTrack().rest(100).end()});
        test::WriteBytes(dir.path() / "song.rsk", std::string(song.begin(), song.end()));
        test::WriteBytes(dir.path() / "tune.MID", std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14));
        test::WriteBytes(dir.path() / "bad.mid", "not midi at all");
        test::WriteBytes(dir.path() / "se.wav", test::Wav({1, 1, 44100, 8}, std::string(3000, '\x90')));
        test::WriteBytes(dir.path() / "text.wav", "not a wav");
        TSoundOptions options;
        options.programDir = dir.path();
        InstallSoundLayer(options);
        sound().headlessDevice()->setPlayed(0);
    }
    TSoundManager& sound() { return SoundManager(); }
    std::string command() { return test::ReadBytes(dir.path() / "Kernel" / "sig"); }
    bool commandSent() { return std::filesystem::exists(dir.path() / "Kernel" / "sig"); }

    test::TTempDir dir;
};

TEST_F(SoundManagerTest, EffectHandles) {
    const std::int32_t se = sound().loadEffect("se.wav");
    EXPECT_NE(se, 0);
    EXPECT_EQ(sound().loadEffect("missing.wav"), 0);
    EXPECT_EQ(sound().loadEffect("text.wav"), 0);
    EXPECT_EQ(sound().sequencer().status(), kSoundFormatError);
    sound().playEffect(se, false, 64);
    EXPECT_TRUE(sound().sequencer().synth().opened());
    EXPECT_EQ(sound().sequencer().synth().effect(1).volume, 64);
    sound().playEffect(12345, false, 64);  // names no sound: ignored
    EXPECT_EQ(sound().sequencer().synth().effect(2).remaining, 0);
    sound().freeEffect(se);
    EXPECT_FALSE(sound().sequencer().synth().opened());
    sound().freeEffect(se);  // freed already: ignored
    sound().playEffect(se, false, 64);
    EXPECT_FALSE(sound().sequencer().synth().opened());
}

// Loading a file again (as every page start does) shares its samples; a handle keeps them
// until its own free, and a file changed on disk is loaded afresh.
TEST_F(SoundManagerTest, EffectsOfOneFileShareTheirSamples) {
    const std::int32_t first = sound().loadEffect("se.wav");
    const std::int32_t second = sound().loadEffect("se.wav");
    EXPECT_NE(first, second);
    EXPECT_EQ(sound().sequencer().effectCount(), 1u);
    sound().freeEffect(first);
    EXPECT_FALSE(sound().sequencer().synth().opened());  // freeing still stops every sound
    EXPECT_EQ(sound().sequencer().effectCount(), 1u);
    sound().playEffect(second, false, 64);
    EXPECT_EQ(sound().sequencer().synth().effect(1).volume, 64);

    test::WriteBytes(dir.path() / "se.wav", test::Wav({1, 1, 44100, 8}, std::string(5000, '\x90')));
    std::filesystem::last_write_time(dir.path() / "se.wav",
                                     std::filesystem::last_write_time(dir.path() / "se.wav") + std::chrono::seconds(2));
    const std::int32_t changed = sound().loadEffect("se.wav");
    EXPECT_EQ(sound().sequencer().effectCount(), 2u);
    sound().freeEffect(second);
    sound().freeEffect(changed);
    EXPECT_EQ(sound().sequencer().effectCount(), 0u);
}

// With sound off, effects and music do nothing; direct voices and Start still act.
TEST_F(SoundManagerTest, SoundSwitch) {
    const std::int32_t se = sound().loadEffect("se.wav");
    sound().setSoundEnabled(false);
    sound().playEffect(se, false, 128);
    sound().playMusic("song.rsk", std::nullopt);
    EXPECT_FALSE(sound().sequencer().synth().opened());
    EXPECT_EQ(sound().musicMode(), TMusicMode::None);
    sound().startMusic();
    EXPECT_TRUE(sound().sequencer().synth().opened());
    sound().sequencer().QueueSoundEvent(2, 2, 100, 0);
    EXPECT_TRUE(sound().sequencer().synth().voice(2).direct);
    sound().setSoundEnabled(true);
    sound().playMusic("song.rsk", std::nullopt);
    EXPECT_EQ(sound().musicMode(), TMusicMode::Song);
}

// A song, then stop: every voice ends, looping effects stop, no MIDI command is sent.
TEST_F(SoundManagerTest, SongThenStop) {
    sound().playMusic("song.rsk", std::nullopt);
    EXPECT_EQ(sound().sequencer().synth().voice(0).state, TVoiceState::Playing);
    const std::int32_t se = sound().loadEffect("se.wav");
    sound().playEffect(se, true, 128);
    sound().stopMusic();
    EXPECT_EQ(sound().sequencer().synth().voice(0).state, TVoiceState::Stopped);
    EXPECT_EQ(sound().sequencer().synth().effect(1).remaining, 0);
    EXPECT_EQ(sound().musicMode(), TMusicMode::None);
    EXPECT_FALSE(commandSent());
}

// MIDI files by extension, in any case; the repeat flag is kept between calls.
TEST_F(SoundManagerTest, MidiCommands) {
    const std::string tune = std::filesystem::absolute(HostPath("tune.MID", dir.path())).string();
    sound().playMusic("tune.MID", std::nullopt);
    EXPECT_EQ(command(), "P\n" + tune + "\n");
    sound().playMusic("tune.MID", true);
    EXPECT_EQ(command(), "R\n" + tune + "\n");
    sound().playMusic("tune.MID", std::nullopt);
    EXPECT_EQ(command(), "R\n" + tune + "\n");
    EXPECT_EQ(sound().musicMode(), TMusicMode::Midi);
    sound().stopMusic();
    EXPECT_EQ(command(), "S\n\n");
    sound().playMusic("nothing.mid", false);  // no such file: nothing, but the flag is set
    EXPECT_EQ(command(), "S\n\n");
    sound().playMusic("tune.MID", std::nullopt);
    EXPECT_EQ(command()[0], 'P');
    sound().setSoundEnabled(false);  // the menu: stop, "S" while MIDI plays
    EXPECT_EQ(command(), "S\n\n");
    sound().setSoundEnabled(true);
    sound().playMusic("song.txt", std::nullopt);  // another extension: nothing
    EXPECT_EQ(sound().musicMode(), TMusicMode::None);
    sound().shutdown();
    EXPECT_EQ(command(), "X\n\n");
}

// The natives' argument counts and defaults, called as the interpreter calls them.
TEST_F(SoundManagerTest, NativesArguments) {
    TNativeRegistry registry({"SoundEffect", "BGM", "MediaPlayer"});
    RegisterSoundNatives(registry);
    const auto call = [&](const char* cls, const char* name, std::vector<std::int32_t> args) {
        std::vector<TValue> stack(args.size() + 1);
        TValue* slot = &stack[args.size()];
        SetInt(*slot, -99);
        for (std::size_t i = 0; i < args.size(); ++i) SetInt(slot[-static_cast<std::ptrdiff_t>(i + 1)], args[i]);
        registry.find(cls, name)(slot, static_cast<std::int32_t>(args.size()), 0);
        return slot->tag == tvInt ? slot->asInt() : -1000;
    };
    sound().headlessDevice()->setPlayed(0);
    EXPECT_EQ(call("MediaPlayer", "_n_start", {}), 0);
    sound().headlessDevice()->advance(500);
    EXPECT_EQ(call("MediaPlayer", "_n_getPlayPos", {}), 2500);
    EXPECT_EQ(call("MediaPlayer", "_n_getPlayPos", {0}), 2500);
    EXPECT_EQ(call("MediaPlayer", "_n_getPlayPos", {7}), 0);
    call("MediaPlayer", "_n_sound", {1, 2, 300});  // three of four arguments: nothing
    EXPECT_FALSE(sound().sequencer().synth().voice(1).direct);
    call("MediaPlayer", "_n_sound", {1, 2, 300, 0});
    EXPECT_TRUE(sound().sequencer().synth().voice(1).direct);
    call("MediaPlayer", "_n_calibration", {700});  // needs two
    EXPECT_EQ(sound().sequencer().synth().calibrationWidth(), 0);
    call("MediaPlayer", "_n_setBSize", {3000});
    EXPECT_EQ(sound().sequencer().synth().leadLimit(), 3000);
    call("MediaPlayer", "_n_setVolume", {100});
    EXPECT_EQ(sound().sequencer().synth().masterVolume(), 100);
    call("MediaPlayer", "_n_setEnable", {0});
    EXPECT_FALSE(sound().sequencer().synth().opened());
    EXPECT_EQ(call("SoundEffect", "_n_play", {0}), -99);  // handle 0: nothing, the receiver stays
    call("SoundEffect", "_n_freeSE", {77});
    call("MediaPlayer", "_n_stop", {});
}

// Headless recording: every sample played goes to the WAV file, the same on every run.
TEST_F(SoundManagerTest, RecordsWhatWasPlayed) {
    std::string first;
    for (int run = 0; run < 2; ++run) {
        TFakeClock clock;
        TSoundOptions options;
        options.programDir = dir.path();
        options.clock = &clock;
        options.wavFile = dir.path() / "out.wav";
        InstallSoundLayer(options);
        sound().playMusic("song.rsk", std::nullopt);
        for (int frame = 0; frame < 30; ++frame) {
            clock.advance(17);
            sound().feed();
        }
        ShutdownSoundLayer();
        const std::string bytes = test::ReadBytes(dir.path() / "out.wav");
        const TWavLoader wav = TWavLoader::FromBytes(bytes);
        EXPECT_FALSE(wav.failed()) << wav.message();
        // 30 frames of 17 ms played, and what was rendered ahead of them
        EXPECT_GT(bytes.size(), 44u + 2 * 20000);
        if (run == 0) first = bytes;
        else EXPECT_EQ(bytes, first);
    }
}

}  // namespace
}  // namespace varno
