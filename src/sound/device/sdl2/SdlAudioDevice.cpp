// The SDL2 audio device and its callback.
#include "sound/device/sdl2/SdlAudioDevice.h"

#include <SDL.h>

namespace varno {

// Plays the ring through SDL2. The destructor closes the device and shuts down the audio subsystem
// only if this object started it. open refuses when a device is already open or the length does
// not fit the ring. Any stored failure code is returned before SDL is touched, and the subsystem
// is started only on the first open. The ring, length, limit and a zero count are stored before
// SDL_OpenAudioDevice, because SDL may call Callback on its own audio thread as soon as the device
// is unpaused. Callback converts the byte count to 16-bit samples and calls play, which copies
// ring samples from played mod length, wrapping at length, until the limit, and then fills with
// silence. The release store in play pairs with the acquire load in played(). close relies on
// SDL_CloseAudioDevice waiting for a running callback before the ring is dropped.
TSdlAudioDevice::~TSdlAudioDevice() {
    close();
    if (m_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int TSdlAudioDevice::open(TAudioRing& ring, std::uint32_t length, std::uint32_t loopCount) {
    if (m_device != 0) return kAudioAllocated;
    if (length == 0 || length > TAudioRing::kCapacity) return kAudioBadFormat;
    if (m_failure != 0) return m_failure;
    if (!m_subsystem) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            m_message = SDL_GetError();
            return m_failure = kAudioNoDriver;
        }
        m_subsystem = true;
    }
    m_ring = &ring;
    m_length.store(length, std::memory_order_relaxed);
    m_limit.store(static_cast<std::int64_t>(length) * loopCount, std::memory_order_relaxed);
    m_played.store(0, std::memory_order_relaxed);

    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = m_bufferSamples;
    want.callback = &TSdlAudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The format is fixed (SDL converts if the hardware wants another); only the buffer
    // size may differ from the one asked for.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (m_device == 0) {
        m_message = SDL_GetError();
        m_ring = nullptr;
        return m_failure = kAudioBadDevice;
    }
    m_granted = have.samples;
    SDL_PauseAudioDevice(m_device, 0);
    return kAudioOk;
}

void TSdlAudioDevice::close() {
    if (m_device == 0) return;
    SDL_CloseAudioDevice(m_device);  // waits for a running callback to return
    m_device = 0;
    m_granted = 0;
    m_ring = nullptr;
}

std::int64_t TSdlAudioDevice::played() { return m_played.load(std::memory_order_acquire); }

void TSdlAudioDevice::Callback(void* self, std::uint8_t* stream, int bytes) {
    static_cast<TSdlAudioDevice*>(self)->play(reinterpret_cast<std::int16_t*>(stream), bytes / 2);
}

void TSdlAudioDevice::play(std::int16_t* out, int count) {
    const std::uint32_t n = m_length.load(std::memory_order_relaxed);
    const std::int64_t limit = m_limit.load(std::memory_order_relaxed);
    std::int64_t played = m_played.load(std::memory_order_relaxed);  // only this thread writes it
    std::uint32_t index = static_cast<std::uint32_t>(played % n);
    int i = 0;
    for (; i < count && played < limit; ++i, ++played) {
        out[i] = m_ring->load(index);
        if (++index == n) index = 0;
    }
    for (; i < count; ++i) out[i] = 0;  // the loops are done: silence
    m_played.store(played, std::memory_order_release);
}

}  // namespace varno
