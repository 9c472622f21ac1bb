// The sequencer: loading songs and effects, starting and stopping, the timer and the status queries.
#include "sound/Raskel.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "base/Path.h"

namespace varno {

// The tracks start empty and any songs the synthesizer still holds are forgotten.
TRaskel::TRaskel(IAudioDevice& device) : m_synth(device) {
    ClearSong();
}

// Each FreeEffect closes the device and empties the effect slots before its sound is destroyed, so
// the synthesizer is left holding no effect data by the time the owned sounds are gone.
TRaskel::~TRaskel() {
    while (!m_effects.empty()) FreeEffect(m_effects.back().get());
    Stop();
    m_synth.ForgetSongs();
    m_synth.Close();
}

int TRaskel::LoadSong(const std::filesystem::path& file) {
    std::error_code error;
    std::optional<std::string> bytes;
    // The error_code overload does not throw, so a missing path or a directory leaves bytes empty
    // and gives status 1.
    if (std::filesystem::is_regular_file(file, error)) bytes = ReadFileBytes(file);
    if (!bytes) return m_status = kSoundFileError;
    return LoadSongBytes({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
}

int TRaskel::LoadSongBytes(std::span<const std::uint8_t> bytes) {
    // At least the 4-byte format number and the voice-count byte must be present.
    if (bytes.size() < 5 || bytes[4] != kVoiceCount) return m_status = kSoundSongInvalid;
    std::int32_t format = 0;
    std::memcpy(&format, bytes.data(), 4);
    // A newer format still loads; status 5 is what is returned unless a track then fails.
    m_status = format > kNewestFormat ? kSoundNewerFormat : kSoundOk;
    // This also stops playback, because the synthesizer reads tracks straight from these vectors,
    // which are about to be replaced.
    ClearSong();
    std::size_t at = 5;
    for (int v = 0; v < kVoiceCount; ++v) {
        std::int32_t length = 0;
        if (at + 4 > bytes.size()) {
            ClearSong();
            return m_status = kSoundSongInvalid;
        }
        std::memcpy(&length, bytes.data() + at, 4);
        at += 4;
        if (length <= 0) continue;
        // A track that runs past the file's end is never read.
        if (static_cast<std::size_t>(length) > bytes.size() - at) {
            ClearSong();
            return m_status = kSoundSongInvalid;
        }
        m_tracks[v].assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                           bytes.begin() + static_cast<std::ptrdiff_t>(at + static_cast<std::size_t>(length)));
        at += static_cast<std::size_t>(length);
    }
    return m_status;
}

int TRaskel::Play() {
    // Set before opening, so the timer fills even when the device then fails.
    m_timerFills = true;
    Enable(true);
    if (m_synth.error()) return m_status;
    for (int v = 0; v < kVoiceCount; ++v) {
        if (!m_tracks[v].empty()) m_synth.StartVoice(v, m_tracks[v]);
    }
    return m_status;
}

int TRaskel::Enable(bool on) {
    if (on) {
        m_synth.Open();
    } else {
        m_synth.Close();
    }
    return m_status = m_synth.error() ? kSoundDeviceError : kSoundOk;
}

int TRaskel::Start() {
    // Device errors are neither recorded in the status nor reported; the result is always 0.
    m_synth.Open();
    return 0;
}

void TRaskel::SetVolume(std::int32_t value) {
    if (!m_synth.error()) m_synth.SetMasterVolume(value);
}

void TRaskel::Stop() {
    if (!m_synth.error()) m_synth.StopSong();
}

void TRaskel::ClearSong() {
    Stop();
    m_synth.ForgetSongs();
    for (auto& track : m_tracks) track.clear();
}

const TWavLoader* TRaskel::LoadEffect(const std::filesystem::path& file) {
    TWavLoader sound = TWavLoader::FromFile(file);
    // The message is read before the sound is moved into the effect list.
    m_loadMessage = sound.fileError() || sound.formatError() ? sound.message() : "";
    if (sound.fileError()) {
        m_status = kSoundFileError;
        return nullptr;
    }
    if (sound.formatError()) {
        m_status = kSoundFormatError;
        return nullptr;
    }
    return AddEffect(std::move(sound));
}

const TWavLoader* TRaskel::AddEffect(TWavLoader sound) {
    m_effects.push_back(std::make_unique<TWavLoader>(std::move(sound)));
    return m_effects.back().get();
}

void TRaskel::PlayEffectSound(const TWavLoader* sound, std::int32_t volume, bool loop) {
    Enable(true);
    if (m_synth.error() || sound == nullptr) return;
    // The pointer goes into a sound owned by m_effects and stays valid until FreeEffect removes
    // it.
    m_synth.PlayEffect(sound->data().data(), static_cast<std::int64_t>(sound->data().size()), volume, loop);
    m_lastEffect = sound;
    m_lastEffectTicks = m_synth.ticks();
}

void TRaskel::FreeEffect(const TWavLoader* sound) {
    Enable(false);
    m_synth.ClearEffects();
    const auto it = std::find_if(m_effects.begin(), m_effects.end(),
                                 [sound](const std::unique_ptr<TWavLoader>& e) { return e.get() == sound; });
    // An unknown pointer still leaves the device closed and the effect slots cleared.
    if (it == m_effects.end()) return;
    if (m_lastEffect == sound) m_lastEffect = nullptr;
    m_effects.erase(it);
}

void TRaskel::Fill() {
    if (!m_synth.error()) m_synth.Fill();
}

void TRaskel::Tick(double nowMs) {
    if (!m_timerFills) return;
    if (m_nextTickMs < 0 || nowMs >= m_nextTickMs) {
        Fill();
        // The schedule keeps its phase; ticks missed while busy are not caught up.
        m_nextTickMs = m_nextTickMs < 0 || nowMs - m_nextTickMs > m_intervalMs ? nowMs + m_intervalMs
                                                                              : m_nextTickMs + m_intervalMs;
    }
}

void TRaskel::Calibrate(std::int32_t width, std::int32_t offset) {
    m_synth.setCalibrationWidth(width);
    // The latency offset changes only when a positive width is given.
    if (width > 0) m_synth.setLatencyOffset(offset);
}

void TRaskel::QueueSoundEvent(int voice, std::int32_t type, std::int32_t value, std::int32_t time) {
    m_synth.QueueEvent(voice, time, type, value);
}

std::int64_t TRaskel::Query(int kind) {
    switch (kind) {
        case 0: return m_synth.Position();
        case 1: return m_synth.fillStart();
        case 2: return m_synth.fillEnd();
        case 3: return m_synth.leadAfterFill();
        default: return 0;
    }
}

void TRaskel::SetLeadLimit(std::int32_t value) { m_synth.setLeadLimit(value); }

void TRaskel::setDelay(std::int64_t value) {
    // With a requested length of 1000, delays from 0 to 989 are accepted.
    if (value >= 0 && value < m_synth.requestedLength() - 10) m_synth.setEffectDelay(value);
}

bool TRaskel::LoadToneTable(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return false;
    const std::optional<std::string> bytes = ReadFileBytes(file);
    if (!bytes) return false;
    // At most 3584 bytes are handed over; a longer file is cut, and a shorter one is passed whole.
    const std::size_t used = std::min<std::size_t>(bytes->size(), 3072 + 512);
    m_synth.LoadToneTable({reinterpret_cast<const std::uint8_t*>(bytes->data()), used});
    return true;
}

}  // namespace varno
