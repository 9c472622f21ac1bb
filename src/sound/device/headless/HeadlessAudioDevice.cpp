// The headless audio device's play position and recording.
#include "sound/device/headless/HeadlessAudioDevice.h"

#include <algorithm>
#include <cmath>

#include "sound/WavWriter.h"

namespace varno {

// Simulates an audio device: the play position follows a clock or is moved by hand, and the passed
// samples can be recorded. open first returns any code set by failOpens. It then resets the
// position and the recorded mark and sets the limit to length times loopCount. With a clock,
// played() derives the position from the milliseconds since open times 44.1, floored, so 10 ms
// gives 441; without one, advance and setPlayed move it. moveTo caps the target at the limit and,
// when a recorder and ring are set, appends each ring sample at p mod length from the later of the
// recorded and played marks up to the target, so no sample is written twice. drain records ahead
// of the position, up to one ring length and the limit, without moving it. close updates the
// position before detaching the ring.
int THeadlessAudioDevice::open(TAudioRing& ring, std::uint32_t length, std::uint32_t loopCount) {
    if (m_failCode != 0) return m_failCode;
    if (length == 0 || length > TAudioRing::kCapacity) return kAudioBadFormat;
    m_ring = &ring;
    m_length = length;
    m_limit = static_cast<std::int64_t>(length) * loopCount;
    m_openedAtMs = m_clock != nullptr ? m_clock->nowMs() : 0;
    m_played = 0;
    m_recorded = 0;
    ++m_opens;
    return kAudioOk;
}

void THeadlessAudioDevice::close() {
    if (m_ring == nullptr) return;
    played();
    m_ring = nullptr;
}

std::int64_t THeadlessAudioDevice::played() {
    if (m_ring != nullptr && m_clock != nullptr) {
        const double elapsed = std::max(0.0, m_clock->nowMs() - m_openedAtMs);
        moveTo(static_cast<std::int64_t>(std::floor(elapsed * 44.1)));
    }
    return m_played;
}

void THeadlessAudioDevice::advance(std::int64_t samples) {
    if (m_clock == nullptr && samples > 0) moveTo(m_played + samples);
}

void THeadlessAudioDevice::setPlayed(std::int64_t samples) {
    if (m_clock != nullptr) return;
    if (samples >= m_played) {
        moveTo(samples);
    } else {
        m_played = std::max<std::int64_t>(0, samples);
        m_recorded = std::min(m_recorded, m_played);
    }
}

void THeadlessAudioDevice::moveTo(std::int64_t target) {
    target = std::min(target, m_limit);
    if (target <= m_played) return;
    if (m_recorder != nullptr && m_ring != nullptr) {
        for (std::int64_t p = std::max(m_recorded, m_played); p < target; ++p) {
            m_recorder->append(m_ring->load(static_cast<std::uint32_t>(p % m_length)));
        }
        m_recorded = std::max(m_recorded, target);
    }
    m_played = target;
}

void THeadlessAudioDevice::drain(std::int64_t upTo) {
    if (m_recorder == nullptr || m_ring == nullptr) return;
    played();
    // What lies ahead of the play position is at most one ring long.
    upTo = std::min({upTo, m_played + static_cast<std::int64_t>(m_length), m_limit});
    for (std::int64_t p = std::max(m_recorded, m_played); p < upTo; ++p) {
        m_recorder->append(m_ring->load(static_cast<std::uint32_t>(p % m_length)));
    }
    m_recorded = std::max(m_recorded, upTo);
}

std::string THeadlessAudioDevice::message() const {
    return m_failCode != 0 ? "the headless audio device was told to fail" : "";
}

}  // namespace varno
