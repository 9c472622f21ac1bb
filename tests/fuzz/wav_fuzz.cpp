// Fuzzes the WAV reader: whatever the bytes, reading ends with a sound or a flagged error,
// never a crash, and a sound that was read plays as an effect and as a sampled tone.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "sound/Raskel.h"
#include "sound/WavLoader.h"
#include "sound/device/headless/HeadlessAudioDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varno;
    const TWavLoader wav = TWavLoader::FromBytes({reinterpret_cast<const char*>(data), size});
    if (wav.failed()) return 0;
    std::vector<std::uint8_t> tone;
    const int width = PowerOfTwoCopy(wav.data(), tone);
    if (tone.size() != (std::size_t{1} << width)) __builtin_trap();
    THeadlessAudioDevice device;
    TRaskel seq(device);
    seq.synth().PlayEffect(wav.data().data(), static_cast<std::int64_t>(wav.data().size()), 100, true);
    for (int i = 0; i < 256; ++i) (void)seq.synth().RenderSample(i, i & 1, i & 1);
    return 0;
}
