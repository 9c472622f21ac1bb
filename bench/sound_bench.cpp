// The synthesizer's speed (ten busy voices and four effects, against real time) and the
// output latency from a direct voice event to the sample leaving the audio callback.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "sound/Raskel.h"
#include "sound/SongCompiler.h"
#include "sound/SoundManager.h"
#include "sound/device/headless/HeadlessAudioDevice.h"
#include "sound/device/sdl2/SdlAudioDevice.h"

namespace {

using namespace varno;

// Ten voices that never rest: arpeggios with vibrato, detune, glides and fast envelopes.
const char* kBusySong =
    "#0 t150 v15 @m1,20,30 L [c e g >c<]8\n"
    "#1 v15 @3 @d5 L o3 [c/g8 e/c8]8\n"
    "#2 v15 @95 @s40 L o6 [c16 c16 c8]8\n"
    "#3 v12 @e1 L o5 [e g b >d<]8\n"
    "#4 v12 @2 @m0,40,10 L o2 c1\n"
    "#5 v10 @s2 L o4 [c+ d+ f+ g+]8\n"
    "#6 v10 @d-7 L o5 [a b >c+ d<]8\n"
    "#7 v9 @v200 L o3 [g/c4 c/g4]8\n"
    "#8 v9 @m1,60,5 L o6 [e- f]16\n"
    "#9 v8 @t1 L o4 [c32 d32 e32 f32]16\n";

void BM_SynthBusyVoicesAndEffects(benchmark::State& state) {
    THeadlessAudioDevice device;
    TRaskel seq(device);
    seq.setBufferSize(44100);
    if (seq.LoadSongBytes(CompileSong(kBusySong)) != kSoundOk) state.SkipWithError("the song does not load");
    seq.Play();
    std::vector<std::vector<std::uint8_t>> effects;
    for (int i = 0; i < 4; ++i) {
        effects.emplace_back(30000 + 7000 * i);
        for (std::size_t j = 0; j < effects.back().size(); ++j) effects.back()[j] = static_cast<std::uint8_t>(128 + (j * (i + 3)) % 60);
        seq.synth().PlayEffect(effects.back().data(), static_cast<std::int64_t>(effects.back().size()), 40, true);
    }
    std::int64_t played = 0;
    std::int64_t samples = 0;
    for (auto _ : state) {
        // One second of sound, in fills 20 ms apart.
        for (int f = 0; f < 50; ++f) {
            played += 882;
            device.setPlayed(played);
            seq.Fill();
        }
        samples += 44100;
    }
    state.counters["realtime_x"] = benchmark::Counter(static_cast<double>(samples) / 44100, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SynthBusyVoicesAndEffects)->Unit(benchmark::kMillisecond);

// Queues a direct event at the reported play position (as a script does with
// _n_getPlayPos), keeps feeding the output as the frame loop and the timer would, and
// waits for the callback to have handed out the sample the event changed.
void BM_EventToCallbackLatency(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "dummy", 1);
    const TSoundLatency kind = state.range(0) == 0 ? TSoundLatency::Default : TSoundLatency::Low;
    const TLatencySettings settings = LatencySettings(kind);
    TSdlAudioDevice device(settings.deviceBuffer);
    TRaskel seq(device);
    seq.setBufferSize(44100);
    seq.SetLeadLimit(settings.leadLimit);
    seq.synth().setLatencyOffset(settings.latencyOffset);
    seq.Enable(true);
    if (seq.DeviceError()) {
        state.SkipWithError("no audio device");
        return;
    }
    using Clock = std::chrono::steady_clock;
    const auto feedFor = [&](std::chrono::milliseconds span) {
        const auto end = Clock::now() + span;
        while (Clock::now() < end) {
            seq.Fill();
            std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(settings.timerMs)));
        }
    };
    feedFor(std::chrono::milliseconds(200));
    double total = 0;
    int count = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const std::int64_t before = seq.synth().lastEventSample();
        seq.QueueSoundEvent(0, 2, 100 + count, static_cast<std::int32_t>(seq.Query(0)));
        std::int64_t target = -1;
        while (Clock::now() - t0 < std::chrono::seconds(3)) {
            seq.Fill();
            if (target < 0 && seq.synth().lastEventSample() != before) target = seq.synth().lastEventSample();
            if (target >= 0 && device.played() > target) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        state.SetIterationTime(ms / 1000);
        total += ms;
        ++count;
        feedFor(std::chrono::milliseconds(50));
    }
    state.counters["latency_ms"] = total / count;
    state.counters["buffer"] = device.grantedBuffer();
}
BENCHMARK(BM_EventToCallbackLatency)->Arg(0)->Arg(1)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
