// The song commands: one voice's byte code, run at sample accuracy while the synthesizer renders.
#include <cstring>
#include <string_view>

#include "sound/Enveloper.h"

namespace varno {

// Runs the voice's commands that are due. Every command either moves the position
// forward, moves the voice's next time past the tick counter, or jumps; a second jump in
// one sample step ends the voice, so the loop always ends.
void TEnveloper::runCommands(int v) {
    TVoice& vo = m_voices[v];
    while (vo.song != nullptr && vo.nextTime <= m_ticks) runCommand(v);
}

// One command at the voice's position. A command whose bytes run past the end of the
// track ends the voice, as the end byte does: nothing is ever read outside the track.
void TEnveloper::runCommand(int v) {
    TVoice& vo = m_voices[v];
    const std::uint8_t* t = vo.song;
    const std::size_t size = vo.songSize;
    const std::size_t p = vo.songPos;
    const std::int64_t now = m_ticks;
    const auto has = [&](std::size_t length) { return p + length <= size; };
    const auto word = [&](std::size_t at) { return static_cast<std::int64_t>(t[p + at] | (t[p + at + 1] << 8)); };
    // The end of a zero-terminated text that starts at p + 1, or size when there is none.
    const auto textEnd = [&]() -> std::size_t {
        const void* zero = p + 1 < size ? std::memchr(t + p + 1, 0, size - p - 1) : nullptr;
        return zero == nullptr ? size : static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - t);
    };

    if (p >= size) {
        EndVoice(v);
        return;
    }
    const std::uint8_t op = t[p];
    if (op < kNoteCount || op == 99) {  // a note, or "c": a rest
        if (!has(3)) return EndVoice(v);
        const bool tie = vo.tie;
        NoteOn(v, op, tie);
        if (!tie) vo.vibratoCountdown = vo.vibratoDelay;
        vo.tie = false;
        vo.nextTime = now + 2 * word(1);
        vo.songPos = p + 3;
        return;
    }
    switch (op) {
        case 'd':
            if (!has(2)) return EndVoice(v);
            vo.volume = t[p + 1];
            vo.songPos = p + 2;
            return;
        case 'e':
            if (!has(2)) return EndVoice(v);
            vo.envelopeSpeed = t[p + 1];
            vo.songPos = p + 2;
            return;
        case 'f':
            if (!has(2)) return EndVoice(v);
            SetTone(v, t[p + 1]);
            vo.songPos = p + 2;
            return;
        case 'g':
            if (!has(3)) return EndVoice(v);
            m_tempo = static_cast<std::int32_t>(word(1));
            vo.songPos = p + 3;
            return;
        case 'h': {
            if (!has(5)) return EndVoice(v);
            if (vo.lastJumpStep == m_step) return EndVoice(v);  // a loop without a note
            vo.lastJumpStep = m_step;
            std::int32_t offset = 0;
            std::memcpy(&offset, t + p + 1, 4);  // little-endian host
            const std::int64_t target = static_cast<std::int64_t>(p) + offset;
            if (target < 0 || target > static_cast<std::int64_t>(size)) return EndVoice(v);
            vo.songPos = static_cast<std::size_t>(target);
            return;
        }
        case 'i':
            vo.tie = true;
            vo.songPos = p + 1;
            return;
        case 'j': {
            if (!has(5)) return EndVoice(v);
            const int from = t[p + 1];
            const int to = t[p + 2];
            const bool valid = from < kNoteCount && to < kNoteCount;
            GlideOn(v, from, to, vo.tie);
            vo.tie = false;
            vo.nextTime = now + 2 * word(3);
            vo.glideLength = valid ? static_cast<std::int32_t>(2 * word(3)) : -1;
            vo.songPos = p + 5;
            return;
        }
        case 'k':
            if (!has(2)) return EndVoice(v);
            if (t[p + 1] < kEnvelopeCount) vo.envelope = m_envelopes[t[p + 1]].data();
            vo.songPos = p + 2;
            return;
        case 'l':
            vo.songPos = p + 1;
            WaitVoice(v);
            return;
        case 'm':
        case 'o': {
            const std::size_t zero = textEnd();
            if (zero >= size) return EndVoice(v);
            vo.songPos = zero + 1;
            return;
        }
        case 'n':
            if (!has(2)) return EndVoice(v);
            vo.detune = static_cast<std::int8_t>(t[p + 1]);
            vo.songPos = p + 2;
            return;
        case 'p':
            vo.songPos = p + 1;
            return;
        case 'q':
            if (!has(34)) return EndVoice(v);
            DefineWaveform(t[p + 1], std::span<const std::uint8_t, kWaveLength>(t + p + 2, kWaveLength));
            vo.songPos = p + 34;
            return;
        case 'r':
            if (!has(34)) return EndVoice(v);
            DefineEnvelope(t[p + 1], std::span<const std::uint8_t, kWaveLength>(t + p + 2, kWaveLength));
            vo.songPos = p + 34;
            return;
        case 's':
            if (!has(4)) return EndVoice(v);
            vo.vibratoReset = static_cast<std::int8_t>(t[p + 1]);
            vo.vibratoSpeed = static_cast<std::int8_t>(t[p + 2]) * 65536;
            vo.vibratoDepth = static_cast<std::int8_t>(t[p + 3]);
            vo.vibratoDelay = 0;
            vo.songPos = p + 4;
            return;
        case 't':
            if (!has(2)) return EndVoice(v);
            vo.oneShot = t[p + 1] == 1;
            vo.songPos = p + 2;
            return;
        case 'u': {
            const std::size_t zero = textEnd();
            if (zero + 1 >= size) return EndVoice(v);
            const std::string_view name(reinterpret_cast<const char*>(t + p + 1), zero - p - 1);
            const int tone = t[zero + 1];
            vo.songPos = zero + 2;
            // The voice's song stays valid: loading a tone touches no track.
            LoadSampledTone(name, tone);
            return;
        }
        case 'v':
            if (!has(2)) return EndVoice(v);
            vo.vibratoDelay = t[p + 1] * kSampleRate;
            vo.songPos = p + 2;
            return;
        case 'w':
            if (!has(2)) return EndVoice(v);
            vo.velocity = t[p + 1];
            vo.songPos = p + 2;
            return;
        case 0xFF:
            EndVoice(v);
            return;
        default:
            EndVoice(v);
            vo.songPos = p + 1;
            return;
    }
}

}  // namespace varno
