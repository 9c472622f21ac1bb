// IAudioDevice: the platform's audio output as the wave ring needs it: loop one buffer, count what was played.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace varno {

// The ring of samples the device plays in an endless loop. The main thread writes samples
// ahead of the play position; a device may read them from its own thread. Every sample is
// an atomic of its own (relaxed loads and stores compile to plain moves), so the two
// threads never race on a value; a sample read before it was rewritten is simply the old
// sound, which the fill's lead over the play position is there to avoid.
struct TAudioRing {
    static constexpr std::uint32_t kCapacity = 65536;
    std::atomic<std::int16_t> samples[kCapacity];

    void store(std::uint32_t i, std::int16_t s) { samples[i].store(s, std::memory_order_relaxed); }
    std::int16_t load(std::uint32_t i) const { return samples[i].load(std::memory_order_relaxed); }
};

// Result codes of opening a device; the generator turns them into its error texts.
enum : int {
    kAudioOk = 0,
    kAudioBadDevice = 2,
    kAudioAllocated = 4,
    kAudioNoDriver = 6,
    kAudioBadFormat = 32,
};

// One output: 16-bit signed mono samples at 44100 per second.
class IAudioDevice {
public:
    virtual ~IAudioDevice() = default;
    // Starts playing ring[0 .. length-1] in a loop, loopCount times over, from index 0;
    // the played count starts at 0. Returns kAudioOk or one of the codes above; on failure
    // the device stays closed and message() says why.
    virtual int open(TAudioRing& ring, std::uint32_t length, std::uint32_t loopCount) = 0;
    // Stops playing; nothing when closed.
    virtual void close() = 0;
    // Samples played since the last open (stops growing once the loops are done).
    virtual std::int64_t played() = 0;
    // The samples up to absolute position upTo have been rendered and will be played; a
    // recording device takes them now (before a close discards them). Others ignore it.
    virtual void drain(std::int64_t /*upTo*/) {}
    // The platform's own words on the last failure.
    virtual std::string message() const { return {}; }
};

}  // namespace varno
