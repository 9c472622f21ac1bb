// Fuzzes the tone table: any bytes give waveforms and envelopes that every voice can play.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/Raskel.h"
#include "sound/device/headless/HeadlessAudioDevice.h"

namespace {

// Ten voices, each on its own waveform and envelope, with vibrato and a glide.
std::vector<std::uint8_t> TestSong() {
    std::vector<std::uint8_t> song = {0xB0, 0x04, 0, 0, 10};
    for (int v = 0; v < 10; ++v) {
        const std::vector<std::uint8_t> track = {'f', static_cast<std::uint8_t>(v * 10 + 5), 'k', static_cast<std::uint8_t>(v), 'd', 15,
                                                 'e', 200, 's', 1, 30, 60, static_cast<std::uint8_t>(10 + v * 8), 0x20, 0, 'j', 20, 70, 0x40, 0, 0xFF};
        for (int i = 0; i < 4; ++i) song.push_back(static_cast<std::uint8_t>((track.size() >> (8 * i)) & 0xFF));
        song.insert(song.end(), track.begin(), track.end());
    }
    return song;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varno;
    static const std::vector<std::uint8_t> song = TestSong();
    THeadlessAudioDevice device;
    TRaskel seq(device);
    seq.synth().LoadToneTable({data, size});
    if (seq.LoadSongBytes(song) != kSoundOk) __builtin_trap();
    seq.Play();
    for (int fill = 1; fill <= 4; ++fill) {
        device.setPlayed(fill * 1000);
        seq.Fill();
    }
    return 0;
}
