// Fuzzes the song player: whatever the bytes, loading gives a status, and playing the song
// for a bounded number of samples never reads outside it or hangs.
#include <cstddef>
#include <cstdint>

#include "sound/Raskel.h"
#include "sound/device/headless/HeadlessAudioDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varno;
    THeadlessAudioDevice device;
    TRaskel seq(device);
    // Songs are compiled byte code; the fuzzer finds their header quickly from the seeds.
    (void)seq.LoadSongBytes({data, size});
    seq.Play();
    for (int fill = 1; fill <= 8; ++fill) {
        device.setPlayed(fill * 1000);
        seq.Fill();
    }
    seq.Stop();
    return 0;
}
