// The synthesizer: the fill schedule, rendering one sample, voices, notes, glides, effects and sampled tones.
#include "sound/Enveloper.h"

#include <algorithm>
#include <system_error>

#include "base/Path.h"
#include "sound/WavLoader.h"

namespace varno {
namespace {

// The remainder of a mod n, taken as 0 when a is negative.
std::uint32_t RingIndex(std::int64_t a, std::int64_t n) {
    // In C++, % keeps the sign of the dividend, so -3 % 10 is -3 and gives index 0, not 7.
    const std::int64_t r = a % n;
    return r < 0 ? 0 : static_cast<std::uint32_t>(r);
}

std::int16_t Clip(std::int64_t v) {
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32768, 32767));
}

}  // namespace

TEnveloper::TEnveloper(IAudioDevice& device) : TSoundGenerator(device) {
    for (auto& w : m_waveforms) {
        // The default waveform is a square: 16 entries of 103, then 16 of 153.
        for (int i = 0; i < kWaveLength; ++i) w[i] = i < 16 ? 103 : 153;
    }
    for (auto& e : m_envelopes) {
        // The default envelope decays 15, 15, 14, 14, … down to 0 at entries 30 and 31.
        for (int j = 0; j < kWaveLength; ++j) e[j] = static_cast<std::uint8_t>((31 - j) / 2);
    }
    for (TVoice& v : m_voices) {
        // Every voice starts with valid waveform and envelope pointers, which RenderSample reads
        // without checking.
        v.waveform = m_waveforms[0].data();
        v.envelope = m_envelopes[0].data();
    }
}

// Opening empties every event queue and ends direct control (the only way out of it);
// the next fill is a first fill again.
void TEnveloper::onOpened() {
    for (TVoice& v : m_voices) {
        v.eventRead = v.eventWrite = 0;
        v.direct = false;
    }
    m_fillEnd = 0;
    m_firstFill = true;
}

// A recording device keeps what was rendered ahead of the play position.
void TEnveloper::onClosing() { device().drain(m_fillEnd); }

void TEnveloper::Fill() {
    if (!opened()) return;
    // The ring length is capped at the ring's capacity.
    const std::int64_t n = std::min<std::int64_t>(length(), TAudioRing::kCapacity);
    const std::int64_t p = played();
    // The play index is used only by the calibration branch.
    const auto playIndex = static_cast<std::uint32_t>(p % n);
    if (m_calibrationWidth > 0) {
        writeCalibration(playIndex, m_calibrationWidth);
        return;
    }
    std::int64_t start = 0;
    std::int64_t end = 0;
    if (m_firstFill) {
        // Example: with p = 0 and a lead limit of 20000, the first fill writes the single sample
        // at 19998.
        start = p + m_leadLimit - 2;
        end = p + m_leadLimit - 1;
        m_firstFill = false;
    } else {
        start = m_fillEnd;
        end = p + n - 1;
    }
    end = std::min(end, p + m_leadLimit);
    m_fillStart = start;
    m_fillEnd = end;

    std::uint32_t w = RingIndex(start, n);
    const std::uint32_t e = RingIndex(end, n);
    // Events are compared against this clock, which starts at the play position rather than at the
    // ring position being written.
    std::int64_t clock = p;
    // The steps alternate, false first in each fill, so the envelope and vibrato advance on every
    // second sample.
    bool step = false;
    TAudioRing& out = ring();
    m_renderPos = start;
    while (w != e) {
        out.store(w, RenderSample(clock, step, step));
        if (++w == n) w = 0;
        ++clock;
        ++m_renderPos;
        step = !step;
    }
    m_accumulator %= 120;
    // The lead is measured after the fill, from the fill's start to the play position.
    m_leadAfter = Position() - m_fillStart;
}

std::int16_t TEnveloper::RenderSample(std::int64_t clock, bool envelopeStep, bool vibratoStep) {
    std::int64_t mix = 0;
    for (int v = 0; v < kVoiceCount; ++v) {
        TVoice& vo = m_voices[v];
        // A voice without a song is ended on every sample; EndVoice's stopped branch makes that
        // repeat harmless.
        if (vo.song == nullptr) EndVoice(v);
        // Direct voices render whatever their state is.
        if (!vo.direct && vo.state != TVoiceState::Playing) continue;

        // Every due event is applied in queue order. Any event, of any type, switches the voice to
        // direct control and records the sample where it took effect.
        while (vo.eventRead != vo.eventWrite && vo.events[vo.eventRead].time <= clock) {
            const TSoundEvent& ev = vo.events[vo.eventRead];
            if (ev.type == 1) vo.increment = ev.value;
            if (ev.type == 2) vo.volume = static_cast<std::uint16_t>(ev.value & 0xFFFF);
            vo.direct = true;
            m_lastEventSample = m_renderPos;
            vo.eventRead = static_cast<std::uint8_t>((vo.eventRead + 1) % kEventQueueSize);
        }

        std::int64_t a = 0;
        if (vo.direct) {
            a = vo.volume;
        } else if (!vo.rest) {
            // envelopePosition/2048 selects one of the 32 entries. Example: entry 15 × volume 100
            // × velocity 128 = 192000.
            a = static_cast<std::int64_t>(vo.envelope[vo.envelopePosition / 2048]) * vo.volume * vo.velocity;
        }
        if (a > 0) {
            // A width of 5 takes the top 5 bits of the phase, giving indices 0–31. A width of 0
            // always reads entry 0.
            const std::uint32_t index = vo.width == 0 ? 0 : vo.phase >> (32 - vo.width);
            const std::int64_t s = vo.waveform[index];
            // Subtracting a/16 (that is, 128·a/2048) makes waveform byte 128 silent. Example: s =
            // 153 and a = 2048 give +25.
            mix += (s * a) / 2048 - a / 16;
            if (!vo.oneShot) {
                vo.phase += static_cast<std::uint32_t>(vo.increment);
            } else {
                // Played once from the start, then held within the last two steps.
                const auto ph = static_cast<std::int32_t>(vo.phase);
                const std::int64_t inc = vo.increment;
                // Example: with an increment of 1000, the phase stops once its signed value lies
                // in -2000..-1, just before it would wrap to 0.
                if (!(-2 * inc <= ph && ph < 0)) vo.phase += static_cast<std::uint32_t>(vo.increment);
            }
            if (vo.vibratoSpeed != 0) {
                if (vo.vibratoCountdown > 0) {
                    // The countdown falls by the tempo on each sample until the vibrato begins.
                    vo.vibratoCountdown -= m_tempo;
                } else {
                    // The top 11 bits of the vibrato phase index the sine table. The bend scales
                    // with the increment, so the depth is relative to the pitch.
                    const std::int64_t bend = static_cast<std::int64_t>(m_tables.sine[vo.vibratoPhase >> 21]) *
                                              (vo.increment / 512) * vo.vibratoDepth / 256;
                    vo.phase += static_cast<std::uint32_t>(bend);
                    if (vibratoStep) vo.vibratoPhase += static_cast<std::uint32_t>(vo.vibratoSpeed);
                }
            }
        }
        // The envelope position stops below 65536 instead of wrapping round to the start.
        if (envelopeStep && vo.envelopePosition + vo.envelopeSpeed < 65536) {
            vo.envelopePosition = static_cast<std::uint16_t>(vo.envelopePosition + vo.envelopeSpeed);
        }
        if (vo.glideLength > 0) {
            const std::int64_t len = vo.glideLength;
            const std::int64_t r = vo.nextTime - m_ticks;
            // Linear interpolation over the remaining ticks r. Example: start 1000, end 3000,
            // length 10 and r = 5 give 100·5 + 300·5 = 2000.
            vo.increment = static_cast<std::int32_t>((vo.glideEnd / len) * (len - r) + (vo.glideStart / len) * r);
        }
        if (vo.song != nullptr) runCommands(v);
    }

    // Ticks advance by tempo/120 per sample on average. At tempo 120 that is one tick per sample;
    // at tempo 60 it is one tick on every second sample.
    m_ticks += (m_accumulator + m_tempo) / 120 - m_accumulator / 120;
    m_accumulator += m_tempo;

    for (TEffectSlot& fx : m_effects) {
        if (fx.remaining <= 0) continue;
        // Effect bytes are unsigned and centered on 128, then scaled by the slot's volume.
        mix += (static_cast<std::int64_t>(fx.data[fx.pos]) - 128) * fx.volume;
        --fx.remaining;
        // The pos -= loop here, followed by ++pos below, brings a looping effect back to position
        // 0.
        if (fx.remaining <= 0 && fx.loop > 0) {
            fx.remaining = fx.loop;
            fx.pos -= fx.loop;
        }
        ++fx.pos;
    }

    // 256 is full volume, so scaling happens only below it. Example: a mix of 1000 at volume 128
    // gives 500.
    if (m_masterVolume < 256) {
        // Beyond 2^40 every product below clips the same way; the bound keeps it in range.
        mix = std::clamp<std::int64_t>(mix, -(1LL << 40), 1LL << 40);
        mix = mix * m_masterVolume / 256;
    }
    const std::int16_t sample = Clip(mix);

    // The noise waveform is refreshed one entry per sample, so a voice playing it hears changing
    // values.
    m_waveforms[kNoiseWaveform][m_noiseIndex] = nextNoise();
    m_noiseIndex = (m_noiseIndex + 1) % kWaveLength;
    ++m_step;
    return sample;
}

// A uniform integer from 90 to 167 (xorshift32, seeded the same for every synthesizer so
// that renders repeat).
std::uint8_t TEnveloper::nextNoise() {
    std::uint32_t x = m_noiseState;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    m_noiseState = x;
    // x·78/2^32 lies in 0..77.
    return static_cast<std::uint8_t>(90 + static_cast<std::uint64_t>(x) * 78 / 0x100000000ULL);
}

bool TEnveloper::anyPlaying() const {
    return std::any_of(m_voices.begin(), m_voices.end(),
                       [](const TVoice& v) { return v.state == TVoiceState::Playing; });
}

void TEnveloper::StartVoice(int v, std::span<const std::uint8_t> track) {
    if (v < 0 || v >= kVoiceCount) return;
    TVoice& vo = m_voices[v];
    // An empty track leaves the song null, so the voice is ended at its next rendered sample.
    vo.song = track.empty() ? nullptr : track.data();
    vo.songSize = track.size();
    vo.songPos = 0;
    vo.state = TVoiceState::Playing;
    vo.nextTime = m_ticks;
}

void TEnveloper::EndVoice(int v) {
    if (v < 0 || v >= kVoiceCount) return;
    if (m_voices[v].state == TVoiceState::Stopped) {
        // What the steps below come to for a voice that has stopped already (every voice
        // without a song, on every sample): it stays stopped, and when no voice plays the
        // waiting ones are released.
        m_voices[v].nextTime = m_ticks + 1;
        if (!anyPlaying()) {
            for (int i = 0; i < kVoiceCount; ++i) ReleaseVoice(i);
        }
        return;
    }
    // WaitVoice runs first and may release the waiting voices, this one included. Setting Stopped
    // afterwards keeps this voice stopped either way.
    WaitVoice(v);
    m_voices[v].state = TVoiceState::Stopped;
    m_voices[v].nextTime = m_ticks + 1;
}

void TEnveloper::WaitVoice(int v) {
    if (v < 0 || v >= kVoiceCount) return;
    m_voices[v].state = TVoiceState::Waiting;
    m_voices[v].nextTime = m_ticks + 1;
    // When no voice is playing, every waiting voice resumes on the same tick.
    if (!anyPlaying()) {
        for (int i = 0; i < kVoiceCount; ++i) ReleaseVoice(i);
    }
}

void TEnveloper::ReleaseVoice(int v) {
    if (v < 0 || v >= kVoiceCount) return;
    if (m_voices[v].state != TVoiceState::Waiting) return;
    m_voices[v].state = TVoiceState::Playing;
    m_voices[v].nextTime = m_ticks + 1;
}

void TEnveloper::StopSong() {
    for (int v = 0; v < kVoiceCount; ++v) EndVoice(v);
    for (TEffectSlot& fx : m_effects) {
        // Looping effects are cut off; one-shot effects play to their end.
        if (fx.loop > 0) {
            fx.loop = 0;
            fx.remaining = 0;
        }
    }
}

void TEnveloper::ForgetSongs() {
    for (TVoice& vo : m_voices) {
        // The songs are nulled so that the next rendered sample ends these voices instead of
        // reading their tracks.
        vo.song = nullptr;
        vo.songSize = 0;
        vo.songPos = 0;
    }
}

void TEnveloper::NoteOn(int v, int note, bool tie) {
    if (v < 0 || v >= kVoiceCount) return;
    TVoice& vo = m_voices[v];
    // Voices under direct control ignore notes.
    if (vo.direct) return;
    if (note == 99) {
        vo.rest = true;
        return;
    }
    if (note < 0 || note >= kNoteCount) return;
    vo.rest = false;
    if (!tie) {
        // Without a tie the note restarts its envelope, restarts a one-shot tone from its
        // beginning, and resets the vibrato phase if vibratoReset is set.
        vo.envelopePosition = 0;
        if (vo.oneShot) vo.phase = 0;
        if (vo.vibratoReset != 0) vo.vibratoPhase = 0;
    }
    const std::int32_t inc = m_tables.increment[note];
    if (vo.tone < kFirstSampledTone) {
        // Detune is counted in 2048ths of the increment. Example: a detune of 2048 roughly doubles
        // it.
        vo.increment = inc + vo.detune * (inc / 2048);
    } else if (vo.tone <= kLastSampledTone && vo.width >= 2) {
        // One step of the tone per output sample at note 36: the recorded pitch.
        const std::uint32_t span = (1u << 30) >> (vo.width - 2);
        const auto reference = static_cast<std::uint32_t>(m_tables.increment[36]) >> 16;
        // Above note 36 the pitch scales linearly with the top 16 bits of the note's increment. A
        // sampled tone with a width below 2 keeps its previous increment.
        const auto scale = static_cast<std::uint32_t>(inc) >> 16;
        vo.increment = static_cast<std::int32_t>((span / reference) * scale);
    }
    vo.glideLength = -1;
}

void TEnveloper::GlideOn(int v, int from, int to, bool tie) {
    if (v < 0 || v >= kVoiceCount) return;
    if (from < 0 || from >= kNoteCount || to < 0 || to >= kNoteCount) return;
    TVoice& vo = m_voices[v];
    vo.rest = false;
    const std::int64_t a = m_tables.increment[from];
    const std::int64_t b = m_tables.increment[to];
    // The glide endpoints are detuned the same way as notes, computed in 64 bits.
    vo.glideStart = static_cast<std::int32_t>(vo.detune * a / 2048 + a);
    vo.glideEnd = static_cast<std::int32_t>(vo.detune * b / 2048 + b);
    if (!tie) vo.envelopePosition = 0;
}

void TEnveloper::SetTone(int v, int tone) {
    if (v < 0 || v >= kVoiceCount) return;
    TVoice& vo = m_voices[v];
    vo.tone = tone;
    // An unloaded sampled tone changes only the tone number; the voice keeps its previous
    // waveform.
    if (tone >= 0 && tone < kFirstSampledTone) {
        vo.waveform = m_waveforms[tone].data();
        vo.width = 5;
        vo.oneShot = false;
    } else if (tone >= kFirstSampledTone && tone <= kLastSampledTone && m_tones[tone - kFirstSampledTone].filled()) {
        const TSampledTone& t = m_tones[tone - kFirstSampledTone];
        vo.waveform = t.data.data();
        vo.width = t.width;
        vo.oneShot = true;
    }
}

void TEnveloper::LoadSampledTone(std::string_view fileName, int t) {
    if (t < kFirstSampledTone || t > kLastSampledTone || fileName.empty()) return;
    std::error_code error;
    std::filesystem::path file = HostPath(fileName);
    // The error_code overloads report a missing or unreadable file as false instead of throwing.
    if (!std::filesystem::is_regular_file(file, error)) {
        file = HostPath(fileName, m_programDir);
        if (m_programDir.empty() || !std::filesystem::is_regular_file(file, error)) return;
    }
    TSampledTone& slot = m_tones[t - kFirstSampledTone];
    for (int v = 0; v < kVoiceCount; ++v) {
        // Also a voice that still reads the old data under another tone number.
        const bool reads = slot.filled() && m_voices[v].waveform == slot.data.data();
        // These voices move to tone 0 before the slot's data is replaced, even if the load then
        // fails.
        if (m_voices[v].tone == t || reads) SetTone(v, 0);
    }
    const TWavLoader sound = TWavLoader::FromFile(file);
    if (sound.failed()) return;
    slot.width = PowerOfTwoCopy(sound.data(), slot.data);
}

void TEnveloper::QueueEvent(int v, std::int32_t time, std::int32_t type, std::int32_t value) {
    if (v < 0 || v >= kVoiceCount) return;
    TVoice& vo = m_voices[v];
    vo.direct = true;
    vo.events[vo.eventWrite] = {time, type, value};
    vo.eventWrite = static_cast<std::uint8_t>((vo.eventWrite + 1) % kEventQueueSize);
}

void TEnveloper::PlayEffect(const std::uint8_t* data, std::int64_t length, std::int32_t volume, bool loop) {
    // Slot 0 is never chosen here. The first free slot from 1 to 8 is used, and otherwise slot 9
    // is overwritten.
    int slot = 9;
    for (int s = 1; s <= 8; ++s) {
        if (m_effects[s].remaining <= 0) {
            slot = s;
            break;
        }
    }
    TEffectSlot& fx = m_effects[slot];
    fx = {data, length, volume, loop ? length : 0, 0};
    if (!opened() || length <= 0 || data == nullptr) return;

    // Immediate start: mix the effect into the stretch already rendered ahead of the play
    // position, so that it need not wait for the next fill. Only when there is such a
    // stretch beyond the effect delay: right after opening (no fill yet) or when the
    // rendered sound ends before the delay, mixing would run round the whole ring and
    // spend the effect's beginning on samples that the next fill overwrites.
    const std::int64_t n = TSoundGenerator::length();
    const std::int64_t start = played() + m_effectDelay;
    // The first check skips the case of no fill yet. The other two skip a rendered end at or
    // before the delay, or more than a ring ahead of it.
    if (m_firstFill || m_fillEnd - start <= 0 || m_fillEnd - start > n) return;
    std::uint32_t i = RingIndex(start, n);
    const std::uint32_t stop = RingIndex(m_fillEnd, n);
    TAudioRing& out = ring();
    while (i != stop) {
        // The effect is added to what is already there, with saturation.
        out.store(i, Clip(out.load(i) + (static_cast<std::int64_t>(fx.data[fx.pos]) - 128) * fx.volume));
        --fx.remaining;
        if (fx.remaining < 1) {
            // A finished one-shot effect stops here. Its remaining count is 0, so RenderSample
            // skips it, and a still-running effect continues in later fills from where this
            // stopped.
            if (fx.loop <= 0) break;
            fx.remaining = fx.loop;
            fx.pos -= fx.loop;
        }
        ++fx.pos;
        if (++i == n) i = 0;
    }
}

void TEnveloper::ClearEffects() {
    for (TEffectSlot& fx : m_effects) {
        // The remaining count is zeroed along with the data, so RenderSample never reads the null
        // pointer.
        fx.remaining = 0;
        fx.data = nullptr;
        fx.pos = 0;
    }
}

void TEnveloper::LoadToneTable(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
    for (auto& w : m_waveforms) {
        for (auto& entry : w) {
            // A short table stops at whichever entry it runs out on. The waveforms take 96 × 32 =
            // 3072 bytes, then the envelopes 16 × 32 = 512.
            if (i >= bytes.size()) return;
            entry = bytes[i++];
        }
    }
    for (auto& e : m_envelopes) {
        for (auto& entry : e) {
            if (i >= bytes.size()) return;
            entry = bytes[i++];
        }
    }
}

void TEnveloper::DefineWaveform(int w, std::span<const std::uint8_t, kWaveLength> entries) {
    if (w < 0 || w >= kWaveformCount) return;
    std::copy(entries.begin(), entries.end(), m_waveforms[w].begin());
}

void TEnveloper::DefineEnvelope(int e, std::span<const std::uint8_t, kWaveLength> entries) {
    if (e < 0 || e >= kEnvelopeCount) return;
    // Entries are capped at 15, the highest value the default envelope uses.
    for (int j = 0; j < kWaveLength; ++j) m_envelopes[e][j] = std::min<std::uint8_t>(entries[j], 15);
}

}  // namespace varno
