// Sound effects: slots, loops, the immediate start into the rendered ring, and freeing.
#include <gtest/gtest.h>

#include "SoundTestSupport.h"
#include "sound/Raskel.h"

namespace varno {
namespace {

TEST(Effects, SlotsFromOneToNine) {
    THeadlessAudioDevice device;
    TRaskel seq(device);
    TEnveloper& synth = seq.synth();
    std::vector<std::vector<std::uint8_t>> sounds;
    for (int i = 0; i < 10; ++i) sounds.emplace_back(100, static_cast<std::uint8_t>(130 + i));
    for (int i = 0; i < 3; ++i) synth.PlayEffect(sounds[i].data(), 100, 1, false);
    EXPECT_EQ(synth.effect(0).remaining, 0);
    for (int s = 1; s <= 3; ++s) EXPECT_EQ(synth.effect(s).data, sounds[s - 1].data()) << s;
    for (int i = 3; i < 10; ++i) synth.PlayEffect(sounds[i].data(), 100, 1, false);
    EXPECT_EQ(synth.effect(9).data, sounds[9].data());  // the tenth replaced the ninth
    EXPECT_EQ(synth.effect(8).data, sounds[7].data());
    // Mixed on top: (130 - 128) + ... for slots 1 to 9.
    EXPECT_EQ(test::Render(synth, 1)[0], 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 11);
}

TEST(Effects, LoopRepeatsAndPlainOnePlaysOnce) {
    THeadlessAudioDevice device;
    TRaskel seq(device);
    const std::vector<std::uint8_t> ramp = {129, 130, 131};
    seq.synth().PlayEffect(ramp.data(), 3, 10, true);
    EXPECT_EQ(test::Render(seq.synth(), 7), (std::vector<std::int16_t>{10, 20, 30, 10, 20, 30, 10}));
    seq.synth().ClearEffects();
    seq.synth().PlayEffect(ramp.data(), 3, 10, false);
    EXPECT_EQ(test::Render(seq.synth(), 5), (std::vector<std::int16_t>{10, 20, 30, 0, 0}));
}

// An effect is mixed at once into the stretch already rendered, from the effect delay
// ahead of the play position to the fill's end; the next fill goes on from there.
TEST(Effects, ImmediateStart) {
    THeadlessAudioDevice device;
    TRaskel seq(device);
    seq.setBufferSize(44100);
    seq.setDelay(1000);
    seq.Enable(true);
    seq.Fill();  // the first fill: one sample at 19998
    device.setPlayed(100);
    seq.Fill();  // 19999 .. 20099
    const TWavLoader* sound = seq.AddEffect(TWavLoader::FromBytes(test::Wav({1, 1, 44100, 8}, std::string(50000, '\x81'))));
    seq.PlayEffectSound(sound, 100, false);
    TAudioRing& ring = seq.synth().ring();
    EXPECT_EQ(ring.load(1099), 128);        // an empty sample before the delay: untouched
    EXPECT_EQ(ring.load(1100), 128 + 100);  // empty, with the effect on top
    EXPECT_EQ(ring.load(20099), 100);       // rendered silence, with the effect on top
    EXPECT_EQ(ring.load(20100), 128);  // beyond the fill: untouched
    EXPECT_EQ(seq.synth().effect(1).remaining, 50000 - (20100 - 1100));
    EXPECT_EQ(seq.DeviceError(), false);
}

// Right after opening nothing is rendered ahead: the effect waits for the next fill and
// loses none of its beginning.
TEST(Effects, NoImmediateStartBeforeTheFirstFill) {
    THeadlessAudioDevice device;
    TRaskel seq(device);
    const TWavLoader* sound = seq.AddEffect(TWavLoader::FromBytes(test::Wav({1, 1, 44100, 8}, std::string(5000, '\x81'))));
    seq.PlayEffectSound(sound, 100, false);  // opens the device
    EXPECT_EQ(seq.synth().effect(1).remaining, 5000);
    seq.Fill();
    EXPECT_EQ(seq.synth().effect(1).remaining, 4999);
}

TEST(Effects, FreeClosesTheDevice) {
    THeadlessAudioDevice device;
    TRaskel seq(device);
    const TWavLoader* a = seq.AddEffect(TWavLoader::FromBytes(test::Wav({1, 1, 44100, 8}, "\x90\x90")));
    const TWavLoader* b = seq.AddEffect(TWavLoader::FromBytes(test::Wav({1, 1, 44100, 8}, "\x90\x90")));
    seq.PlayEffectSound(a, 10, true);
    EXPECT_TRUE(seq.synth().opened());
    seq.FreeEffect(a);
    EXPECT_FALSE(seq.synth().opened());
    EXPECT_EQ(seq.synth().effect(1).remaining, 0);
    EXPECT_EQ(seq.effectCount(), 1u);
    seq.PlayEffectSound(b, 10, false);  // the next effect opens the device again
    EXPECT_TRUE(seq.synth().opened());
    seq.FreeEffect(a);  // not loaded any more: the device still closes, nothing is freed
    EXPECT_EQ(seq.effectCount(), 1u);
}

}  // namespace
}  // namespace varno
