// TEnveloper: the software synthesizer: ten voices, envelopes, vibrato, glides, sampled tones and ten effect slots.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "sound/SoundGenerator.h"
#include "sound/SoundTables.h"

namespace varno {

constexpr int kVoiceCount = 10;
constexpr int kEffectSlots = 10;
constexpr int kWaveformCount = 96;
constexpr int kEnvelopeCount = 16;
constexpr int kWaveLength = 32;
constexpr int kFirstSampledTone = 96;
constexpr int kLastSampledTone = 111;
constexpr int kNoiseWaveform = 95;
constexpr int kEventQueueSize = 64;

enum class TVoiceState : std::uint8_t { Stopped, Playing, Waiting };

// One direct-control event a script queued: at sample time `time`, type 1 sets the
// increment, type 2 the volume.
struct TSoundEvent {
    std::int32_t time = 0;
    std::int32_t type = 0;
    std::int32_t value = 0;
};

// One voice. Sizes and signedness follow the arithmetic the output depends on; amounts
// that the arithmetic can push past 32 bits are computed in 64 bits.
struct TVoice {
    std::uint32_t phase = 0;
    std::int32_t increment = 0;
    const std::uint8_t* waveform = nullptr;
    int width = 5;
    int tone = 0;
    bool oneShot = false;
    std::uint16_t volume = 0;
    std::uint16_t velocity = 128;
    const std::uint8_t* envelope = nullptr;
    std::uint16_t envelopeSpeed = 5;
    std::uint16_t envelopePosition = 0;
    bool rest = false;
    bool tie = false;
    std::int32_t detune = 0;
    std::int8_t vibratoReset = 0;
    std::int32_t vibratoSpeed = 0;
    std::int8_t vibratoDepth = 0;
    std::int32_t vibratoDelay = 0;
    std::int32_t vibratoCountdown = 0;
    std::uint32_t vibratoPhase = 0;
    std::int32_t glideStart = 0;
    std::int32_t glideEnd = 0;
    std::int32_t glideLength = -1;
    // The song: the track's bytes (not owned; null: no song) and the next command's offset.
    const std::uint8_t* song = nullptr;
    std::size_t songSize = 0;
    std::size_t songPos = 0;
    std::int64_t nextTime = 0;
    TVoiceState state = TVoiceState::Stopped;
    bool direct = false;
    std::uint64_t lastJumpStep = ~0ULL;  // the sample step of the voice's last jump
    std::array<TSoundEvent, kEventQueueSize> events{};
    std::uint8_t eventRead = 0;
    std::uint8_t eventWrite = 0;
};

// One sound-effect slot: unsigned 8-bit samples (not owned) mixed on top of the voices.
struct TEffectSlot {
    const std::uint8_t* data = nullptr;
    std::int64_t remaining = 0;
    std::int32_t volume = 0;
    std::int64_t loop = 0;
    std::int64_t pos = 0;
};

// A sampled tone: a power-of-two copy of a WAV sound and its width (log2 of the length).
struct TSampledTone {
    std::vector<std::uint8_t> data;
    int width = 0;
    bool filled() const { return !data.empty(); }
};

// Everything is integer arithmetic with the truncations the output depends on; nothing
// is allocated while rendering (the song command that loads a sampled tone aside). All
// calls come from the main thread.
class TEnveloper : public TSoundGenerator {
public:
    explicit TEnveloper(IAudioDevice& device);

    // The fill: writes the next stretch of the ring, from where the last fill stopped to
    // at most the lead limit ahead of the play position. Nothing while closed.
    void Fill();
    // One output sample at event clock `clock`; the steps say whether the envelope moves
    // and the vibrato phase turns on this sample.
    std::int16_t RenderSample(std::int64_t clock, bool envelopeStep, bool vibratoStep);

    // Voices (numbers outside 0-9 are ignored).
    void StartVoice(int v, std::span<const std::uint8_t> track);
    void EndVoice(int v);
    void WaitVoice(int v);
    void ReleaseVoice(int v);
    void StopSong();
    // Every voice forgets its song (its tracks are about to be freed).
    void ForgetSongs();
    void NoteOn(int v, int note, bool tie);
    void GlideOn(int v, int from, int to, bool tie);
    void SetTone(int v, int tone);
    // Loads a WAV file as sampled tone t (96-111): the name as given, else in the program
    // directory. Nothing when neither exists or t is out of range.
    void LoadSampledTone(std::string_view fileName, int t);
    // Direct control: from now until the next opening the voice follows its events.
    void QueueEvent(int v, std::int32_t time, std::int32_t type, std::int32_t value);

    // Effects: data (not owned) must stay until ClearEffects or until the slot is done.
    void PlayEffect(const std::uint8_t* data, std::int64_t length, std::int32_t volume, bool loop);
    void ClearEffects();
    void SetMasterVolume(std::int32_t value) { m_masterVolume = value; }

    // The tone table: 3072 bytes of waveforms, then 512 of envelopes; a shorter table
    // fills what it covers.
    void LoadToneTable(std::span<const std::uint8_t> bytes);
    void DefineWaveform(int w, std::span<const std::uint8_t, kWaveLength> entries);
    void DefineEnvelope(int e, std::span<const std::uint8_t, kWaveLength> entries);

    // Settings of the fill.
    std::int64_t leadLimit() const { return m_leadLimit; }
    void setLeadLimit(std::int64_t v) { m_leadLimit = v; }
    std::int64_t effectDelay() const { return m_effectDelay; }
    void setEffectDelay(std::int64_t v) { m_effectDelay = v; }
    std::int32_t calibrationWidth() const { return m_calibrationWidth; }
    void setCalibrationWidth(std::int32_t v) { m_calibrationWidth = v; }
    void setProgramDirectory(std::filesystem::path dir) { m_programDir = std::move(dir); }

    // The fill's state (status queries).
    std::int64_t fillStart() const { return m_fillStart; }
    std::int64_t fillEnd() const { return m_fillEnd; }
    std::int64_t leadAfterFill() const { return m_leadAfter; }
    // The absolute ring position of the sample at which the last direct event took effect
    // (-1: none yet); latency measurements read it.
    std::int64_t lastEventSample() const { return m_lastEventSample; }

    std::int64_t ticks() const { return m_ticks; }
    std::int32_t tempo() const { return m_tempo; }
    std::int32_t masterVolume() const { return m_masterVolume; }
    const TVoice& voice(int v) const { return m_voices[v]; }
    const TEffectSlot& effect(int slot) const { return m_effects[slot]; }
    const TSampledTone& sampledTone(int t) const { return m_tones[t - kFirstSampledTone]; }
    const std::uint8_t* waveform(int w) const { return m_waveforms[w].data(); }
    const std::uint8_t* envelope(int e) const { return m_envelopes[e].data(); }

protected:
    void onOpened() override;
    void onClosing() override;

private:
    void runCommands(int v);
    void runCommand(int v);
    bool anyPlaying() const;
    std::uint8_t nextNoise();

    TSoundTables m_tables;
    std::array<std::array<std::uint8_t, kWaveLength>, kWaveformCount> m_waveforms{};
    std::array<std::array<std::uint8_t, kWaveLength>, kEnvelopeCount> m_envelopes{};
    std::array<TSampledTone, kLastSampledTone - kFirstSampledTone + 1> m_tones{};
    std::array<TVoice, kVoiceCount> m_voices{};
    std::array<TEffectSlot, kEffectSlots> m_effects{};

    std::int32_t m_tempo = 120;
    std::int64_t m_ticks = 0;
    std::int64_t m_accumulator = 0;
    std::int32_t m_masterVolume = 256;
    std::uint64_t m_step = 0;  // samples rendered, to tell one sample step from the next
    std::uint32_t m_noiseIndex = 0;
    std::uint32_t m_noiseState = 0x9E3779B9u;

    std::int64_t m_leadLimit = 20000;
    std::int64_t m_effectDelay = 2000;
    std::int32_t m_calibrationWidth = 0;
    bool m_firstFill = true;
    std::int64_t m_fillStart = 0;
    std::int64_t m_fillEnd = 0;
    std::int64_t m_leadAfter = 0;
    std::int64_t m_renderPos = 0;  // absolute ring position of the sample being rendered
    std::int64_t m_lastEventSample = -1;
    std::filesystem::path m_programDir;
};

}  // namespace varno
