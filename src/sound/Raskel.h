// TRaskel: the sequencer: the synthesizer, the current song's ten tracks, the loaded effect sounds and a status code.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sound/Enveloper.h"
#include "sound/WavLoader.h"

namespace varno {

// Status codes of the last operation.
enum : int {
    kSoundOk = 0,
    kSoundFileError = 1,     // the file cannot be opened
    kSoundFormatError = 2,   // a WAV file this reader cannot decode
    kSoundSongInvalid = 3,   // wrong voice count, or a track longer than the file
    kSoundDeviceError = 4,   // the audio device failed to open
    kSoundNewerFormat = 5,   // the song's format number is above 1200 (loaded anyway)
};

// Songs (".rsk", little-endian): a 32-bit format number, a voice-count byte that must be
// 10, then ten tracks, each a 32-bit length L and L bytes of commands (L of 0 or less: no
// track). The synthesizer plays the tracks straight from the bytes kept here.
//
// The component's timer (50 ms) feeds the wave output once Play has run; the frame loop
// and the log feed it too (Fill). All calls come from the main thread.
class TRaskel {
public:
    static constexpr std::int32_t kNewestFormat = 1200;

    explicit TRaskel(IAudioDevice& device);
    ~TRaskel();
    TRaskel(const TRaskel&) = delete;
    TRaskel& operator=(const TRaskel&) = delete;

    int status() const { return m_status; }
    // Why the last effect failed to load (empty after a success).
    const std::string& loadMessage() const { return m_loadMessage; }

    // Reads a song file (status 1 when it cannot be read) or song bytes.
    int LoadSong(const std::filesystem::path& file);
    int LoadSongBytes(std::span<const std::uint8_t> bytes);
    // From now on the timer feeds the output; opens the device and starts every voice
    // that has a track (none when the device failed).
    int Play();
    // Opens (true) or closes the device; status 4 when the device is in error, else 0.
    int Enable(bool on);
    int Start();
    void SetVolume(std::int32_t value);
    void Stop();
    void ClearSong();

    // A WAV file as an effect sound, owned here until FreeEffect; null with status 1
    // or 2 when it cannot be read.
    const TWavLoader* LoadEffect(const std::filesystem::path& file);
    // Adds an effect sound made elsewhere (tests, the offline tools).
    const TWavLoader* AddEffect(TWavLoader sound);
    void PlayEffectSound(const TWavLoader* sound, std::int32_t volume, bool loop);
    // Closes the device (every sound stops), empties the effect slots and frees the sound.
    void FreeEffect(const TWavLoader* sound);

    void Fill();
    // The timer: call as often as convenient with the current time; fills once per
    // interval after Play has run.
    void Tick(double nowMs);
    void setInterval(double ms) { m_intervalMs = ms; }
    double interval() const { return m_intervalMs; }

    void Calibrate(std::int32_t width, std::int32_t offset);
    void QueueSoundEvent(int voice, std::int32_t type, std::int32_t value, std::int32_t time);
    // 0: the play position, 1: the fill start, 2: the fill end, 3: the lead after the
    // last fill; any other kind 0.
    std::int64_t Query(int kind);
    void SetLeadLimit(std::int32_t value);
    bool DeviceError() const { return m_synth.error(); }

    // The published properties: the requested ring length (256 to 59999) and the effect
    // delay (0 to the requested length - 11); other values are ignored.
    int bufferSize() const { return m_synth.requestedLength(); }
    void setBufferSize(int value) { m_synth.setRequestedLength(value); }
    std::int64_t delay() const { return m_synth.effectDelay(); }
    void setDelay(std::int64_t value);

    // The tone table "tones.wdt": read when present (nothing else is checked).
    bool LoadToneTable(const std::filesystem::path& file);

    TEnveloper& synth() { return m_synth; }
    std::size_t effectCount() const { return m_effects.size(); }
    bool hasTrack(int v) const { return !m_tracks[v].empty(); }

private:
    TEnveloper m_synth;
    std::array<std::vector<std::uint8_t>, kVoiceCount> m_tracks;
    std::vector<std::unique_ptr<TWavLoader>> m_effects;
    const TWavLoader* m_lastEffect = nullptr;
    std::int64_t m_lastEffectTicks = 0;
    int m_status = kSoundOk;
    std::string m_loadMessage;
    bool m_timerFills = false;
    double m_intervalMs = 50;
    double m_nextTickMs = -1;
};

}  // namespace varno
