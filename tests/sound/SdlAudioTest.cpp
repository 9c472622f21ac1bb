// The SDL audio device through SDL's dummy driver: the callback plays the ring and counts; no device means sound off.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "sound/SoundLayer.h"
#include "sound/device/sdl2/SdlAudioDevice.h"

namespace varno {
namespace {

using namespace std::chrono_literals;

// Sets SDL_AUDIODRIVER for the scope and puts the old value back.
class TAudioDriverScope {
public:
    explicit TAudioDriverScope(const char* driver) {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) m_old = old;
        setenv("SDL_AUDIODRIVER", driver, 1);
    }
    ~TAudioDriverScope() {
        if (m_old.empty()) unsetenv("SDL_AUDIODRIVER");
        else setenv("SDL_AUDIODRIVER", m_old.c_str(), 1);
    }

private:
    std::string m_old;
};

TEST(SdlAudio, CallbackCountsPlayedSamples) {
    const TAudioDriverScope driver("dummy");
    TSdlAudioDevice device(512);
    auto ring = std::make_unique<TAudioRing>();
    ASSERT_EQ(device.open(*ring, 4410, 2), kAudioOk) << device.message();
    EXPECT_GT(device.grantedBuffer(), 0);
    std::this_thread::sleep_for(250ms);
    const std::int64_t played = device.played();
    EXPECT_GT(played, 2000);  // about 11000 in real time; the dummy driver may lag
    EXPECT_LE(played, 8820);  // two loops of the ring and then silence
    device.close();
    EXPECT_EQ(device.open(*ring, 0, 1), kAudioBadFormat);
}

// Without a device the game runs on: sound is off, every later open fails at once.
TEST(SdlAudio, NoDeviceMeansSoundOff) {
    const TAudioDriverScope driver("no-such-driver");
    TSoundOptions options;
    options.output = TSoundOutput::Device;
    InstallSoundLayer(options);
    TRaskel& seq = SoundManager().sequencer();
    EXPECT_TRUE(seq.DeviceError());
    EXPECT_EQ(seq.status(), kSoundDeviceError);
    EXPECT_EQ(seq.synth().errorText(), "MMSYSERR_NODRIVER");
    EXPECT_FALSE(seq.synth().deviceMessage().empty());
    seq.Fill();
    SoundManager().startMusic();
    EXPECT_FALSE(seq.synth().opened());
    ShutdownSoundLayer();
}

}  // namespace
}  // namespace varno
