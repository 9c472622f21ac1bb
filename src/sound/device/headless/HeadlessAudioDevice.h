// THeadlessAudioDevice: the audio device without a sound card: a play position that follows a clock or is set by hand.
#pragma once

#include <cstdint>

#include "runtime/Clock.h"
#include "sound/device/AudioDevice.h"

namespace varno {

class TWavWriter;

// Complete and deterministic: with a clock, the play position is the time since opening
// at 44100 samples per second (a fake clock makes it repeat exactly); without one it
// moves only through advance(). With a recorder, every sample the position passes is
// taken from the ring as a real device would play it, so the recording is what a
// listener would have heard; drain() adds what was rendered ahead before a close.
class THeadlessAudioDevice final : public IAudioDevice {
public:
    explicit THeadlessAudioDevice(IClock* clock = nullptr) : m_clock(clock) {}

    int open(TAudioRing& ring, std::uint32_t length, std::uint32_t loopCount) override;
    void close() override;
    std::int64_t played() override;
    void drain(std::int64_t upTo) override;
    std::string message() const override;

    // Moves the play position by samples (no clock only).
    void advance(std::int64_t samples);
    // Sets the play position (no clock only); a position behind the current one is taken
    // as it is, without recording.
    void setPlayed(std::int64_t samples);
    // The next opens fail with code (0: they succeed again).
    void failOpens(int code) { m_failCode = code; }
    // Every sample played from now on goes to recorder (null: none); not owned.
    void setRecorder(TWavWriter* recorder) { m_recorder = recorder; }

    bool isOpen() const { return m_ring != nullptr; }
    int opens() const { return m_opens; }
    std::uint32_t length() const { return m_length; }

private:
    void moveTo(std::int64_t target);

    IClock* m_clock;
    TAudioRing* m_ring = nullptr;
    std::uint32_t m_length = 0;
    std::int64_t m_limit = 0;
    double m_openedAtMs = 0;
    std::int64_t m_played = 0;
    std::int64_t m_recorded = 0;  // the absolute position up to which samples went to the recorder
    TWavWriter* m_recorder = nullptr;
    int m_failCode = 0;
    int m_opens = 0;
};

}  // namespace varno
