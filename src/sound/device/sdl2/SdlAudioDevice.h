// TSdlAudioDevice: the audio device on SDL2: a callback that plays the ring in a loop and counts the samples played.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "sound/device/AudioDevice.h"

namespace varno {

// The ring and the fill stay on the main thread; SDL's audio thread only reads ring
// samples (atomically, see TAudioRing) and publishes the played count with a release
// store that the main thread reads with an acquire load. The callback takes no lock and
// allocates nothing. The SDL audio subsystem is initialised by the first open and shut
// down with the device. When there is no device, the first failure is final: every later
// open fails at once with the same code, so a game without sound does not probe the
// system each time it plays an effect.
class TSdlAudioDevice final : public IAudioDevice {
public:
    // bufferSamples: the size of one callback's buffer (a power of two; smaller gives
    // lower latency and more wake-ups).
    explicit TSdlAudioDevice(std::uint16_t bufferSamples = 1024) : m_bufferSamples(bufferSamples) {}
    ~TSdlAudioDevice() override;
    TSdlAudioDevice(const TSdlAudioDevice&) = delete;
    TSdlAudioDevice& operator=(const TSdlAudioDevice&) = delete;

    int open(TAudioRing& ring, std::uint32_t length, std::uint32_t loopCount) override;
    void close() override;
    std::int64_t played() override;
    std::string message() const override { return m_message; }

    // The buffer SDL granted, in samples (0 while closed).
    int grantedBuffer() const { return m_granted; }

private:
    static void Callback(void* self, std::uint8_t* stream, int bytes);
    void play(std::int16_t* out, int count);

    std::uint16_t m_bufferSamples;
    std::uint32_t m_device = 0;
    bool m_subsystem = false;
    int m_failure = 0;  // once opening failed, the device stays off (no retries on every effect)
    int m_granted = 0;
    std::string m_message;
    // Shared with the audio thread; written before the device is unpaused.
    TAudioRing* m_ring = nullptr;
    std::atomic<std::uint32_t> m_length{0};
    std::atomic<std::int64_t> m_limit{0};
    std::atomic<std::int64_t> m_played{0};
};

}  // namespace varno
