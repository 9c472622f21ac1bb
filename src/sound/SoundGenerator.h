// TSoundGenerator: the wave output: one ring of samples that the audio device plays in an endless loop.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sound/device/AudioDevice.h"

namespace varno {

// Owns the ring and drives the device (not owned; it must outlive the generator). Nothing
// is ever queued to the device after opening: the synthesizer (TEnveloper) writes new
// samples into the ring a little ahead of the play position, and the device keeps looping
// over it. This class gives the ring, opening and closing, the play position and the
// calibration pattern; the fill schedule is the synthesizer's.
class TSoundGenerator {
public:
    static constexpr std::uint32_t kLoopCount = 163840;
    static constexpr std::int16_t kEmpty = 128;  // the value an unwritten ring sample holds

    explicit TSoundGenerator(IAudioDevice& device);
    virtual ~TSoundGenerator();
    TSoundGenerator(const TSoundGenerator&) = delete;
    TSoundGenerator& operator=(const TSoundGenerator&) = delete;

    // When closed: takes the requested length as the ring length in use, fills the ring
    // with kEmpty and starts the device looping over it. A failing device leaves the
    // generator closed with the error flag, the result code and its text set.
    void Open();
    // When open: stops the device and fills the ring with kEmpty.
    void Close();
    // The samples played since opening plus the latency offset. While closed: the count
    // reached when the device was last closed (0 before any opening), plus the offset.
    std::int64_t Position();
    // The device's own count of samples played since opening.
    std::int64_t played();

    bool opened() const { return m_opened; }
    bool error() const { return m_error; }
    int resultCode() const { return m_resultCode; }
    const std::string& errorText() const { return m_errorText; }
    // The platform's own words on the last failure (for the log).
    std::string deviceMessage() const { return m_device.message(); }

    // The ring length asked for: 256 to 59999, taken at the next opening; other values
    // are ignored.
    int requestedLength() const { return m_requestedLength; }
    void setRequestedLength(int length);
    // The ring length in use (0 before the first opening).
    std::uint32_t length() const { return m_length; }

    std::int64_t latencyOffset() const { return m_latencyOffset; }
    void setLatencyOffset(std::int64_t offset) { m_latencyOffset = offset; }

    // The text of a result code ("MMSYSERR_NOERROR", ...; others "MMSYSTEM" and the code).
    static std::string ErrorText(int code);

    TAudioRing& ring() { return *m_ring; }
    IAudioDevice& device() { return m_device; }

protected:
    // Called at the end of a successful Open and at the start of Close.
    virtual void onOpened() {}
    virtual void onClosing() {}
    // Rewrites the whole ring with the calibration pattern: a 441 Hz pulse (50 samples
    // on, 50 off) loudest latency-offset samples ahead of playIndex, falling to silence
    // width samples to either side.
    void writeCalibration(std::uint32_t playIndex, std::int32_t width);

private:
    void clearRing();

    IAudioDevice& m_device;
    std::unique_ptr<TAudioRing> m_ring;
    std::uint32_t m_length = 0;
    int m_requestedLength = 22050;
    bool m_opened = false;
    bool m_error = false;
    int m_resultCode = 0;
    std::string m_errorText;
    std::int64_t m_latencyOffset = 2000;
    std::int64_t m_playedAtClose = 0;
};

}  // namespace varno
