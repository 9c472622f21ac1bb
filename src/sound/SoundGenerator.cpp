// The wave output: opening and closing the looping ring, the play position, the calibration pattern.
#include "sound/SoundGenerator.h"

#include <cstdlib>

namespace varno {

TSoundGenerator::TSoundGenerator(IAudioDevice& device) : m_device(device), m_ring(std::make_unique<TAudioRing>()) {
    // The whole capacity is filled, not just a length, because no length is in use until the first
    // Open.
    for (std::uint32_t i = 0; i < TAudioRing::kCapacity; ++i) m_ring->store(i, kEmpty);
}

TSoundGenerator::~TSoundGenerator() {
    // The device must stop reading the ring before it goes.
    if (m_opened) m_device.close();
}

void TSoundGenerator::setRequestedLength(int length) {
    // Values outside the range leave the request unchanged, and Open copies it into m_length, so a
    // change only applies at the next opening.
    if (length >= 256 && length <= 59999) m_requestedLength = length;
}

void TSoundGenerator::clearRing() {
    for (std::uint32_t i = 0; i < TAudioRing::kCapacity; ++i) m_ring->store(i, kEmpty);
}

void TSoundGenerator::Open() {
    if (m_opened) return;
    m_length = static_cast<std::uint32_t>(m_requestedLength);
    clearRing();
    const int code = m_device.open(*m_ring, m_length, kLoopCount);
    // The code and its text are stored whatever the outcome.
    m_resultCode = code;
    m_errorText = ErrorText(code);
    if (code != kAudioOk) {
        m_error = true;
        return;
    }
    m_opened = true;
    m_error = false;
    onOpened();
}

void TSoundGenerator::Close() {
    if (!m_opened) return;
    onClosing();
    // The count is read before closing so that Position keeps reporting it while closed.
    m_playedAtClose = m_device.played();
    m_device.close();
    clearRing();
    m_opened = false;
}

std::int64_t TSoundGenerator::played() { return m_opened ? m_device.played() : m_playedAtClose; }

std::int64_t TSoundGenerator::Position() { return played() + m_latencyOffset; }

std::string TSoundGenerator::ErrorText(int code) {
    switch (code) {
        case 0: return "MMSYSERR_NOERROR";
        case 2: return "MMSYSERR_BADDEVICEID";
        case 4: return "MMSYSERR_ALLOCATED";
        case 5: return "MMSYSERR_INVALHANDLE";
        case 6: return "MMSYSERR_NODRIVER";
        case 7: return "MMSYSERR_NOMEM";
        case 8: return "MMSYSERR_NOTSUPPORTED";
        case 32: return "WAVERR_BADFORMAT";
        case 34: return "WAVERR_UNPREPARED";
        case 35: return "WAVERR_SYNC";
        default: return "MMSYSTEM" + std::to_string(code);
    }
}

void TSoundGenerator::writeCalibration(std::uint32_t playIndex, std::int32_t width) {
    const std::int64_t n = m_length;
    const std::int64_t half = n / 2;
    // Offsets of any size or sign land in the ring.
    std::int64_t k = (static_cast<std::int64_t>(playIndex) + m_latencyOffset + n) % n;
    // C++ % keeps the sign of the dividend, so an offset below -(playIndex + n) still leaves k
    // negative here.
    if (k < 0) k += n;
    const std::int64_t w = width;
    for (std::int64_t i = 0; i < n; ++i) {
        std::int64_t d = i - k;
        // This wraps d into [-half, half) so that distance is the shorter way round the ring: with
        // n 22050 and k 100, i 22000 gives d 21900, which becomes -150.
        if (d < -half) d += n;
        if (d >= half) d -= n;
        const std::int64_t distance = std::llabs(d);
        // With width 1000 and k 2100, i 2600 has distance 500 and i % 100 = 0, so s =
        // 500*20000/1000 = 10000. i 2650 falls in the off half of the 100-sample period and gets
        // 0.
        const std::int64_t s = (i % 100 < 50 && distance < w) ? (w - distance) * 20000 / w : 0;
        m_ring->store(static_cast<std::uint32_t>(i), static_cast<std::int16_t>(s));
    }
}

}  // namespace varno
