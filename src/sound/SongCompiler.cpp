// Compiling song texts: one pass over each voice's text, emitting the synthesizer's commands.
#include "sound/SongCompiler.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstring>

namespace varno {
namespace {

// Emitted durations are in units of 2 ticks, because the player waits 2 × the stored word.
constexpr double kWholeTicks = 88200;           // a whole note: 4 quarters of 22050 ticks
constexpr int kDefaultVolume = 128;
constexpr std::size_t kMaxTrackBytes = 1 << 22;  // a text that expands past this is refused
// Indexed by letter minus 'a'; callers make sure the letter lies from a to g.
constexpr int kNoteNames[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g: semitones above C

// One voice's state while its text compiles.
struct TVoiceText {
    std::string text;             // every part of the song text written for this voice
    // One entry per character of text, kept in step with it so that fail can report where an error
    // lies.
    std::vector<int> lines;       // the song text's line of each character of text
    std::vector<int> columns;
};

class TCompiler {
public:
    // Only a reference is kept, so the voice text must outlive the compiler.
    TCompiler(const TVoiceText& voice) : m_voice(voice) {}

    std::vector<std::uint8_t> compile() {
        // A voice starts at volume 0 in the synthesizer; a song text that sets none is
        // heard at a middle volume.
        emit('d');
        emit(kDefaultVolume);
        run(0, m_voice.text.size());
        // The jump offset is relative to the 'h' byte itself; with the loop point at 2 and 'h' at
        // 40 it is -38, and the player jumps to p + offset.
        if (m_loopPoint >= 0) {
            const auto at = static_cast<std::int64_t>(m_out.size());
            emit('h');
            emit32(static_cast<std::int32_t>(m_loopPoint - at));
        } else {
            emit(0xFF);
        }
        return m_out;
    }

private:
    [[noreturn]] void fail(std::size_t at, const std::string& message) const {
        // An error at or past the end is reported at the last character.
        if (at >= m_voice.text.size()) at = m_voice.text.empty() ? 0 : m_voice.text.size() - 1;
        const int line = m_voice.lines.empty() ? 1 : m_voice.lines[at];
        const int column = m_voice.columns.empty() ? 1 : m_voice.columns[at];
        throw ESongError(line, column, message);
    }
    void emit(int b) {
        // The check runs for each byte, so nested repeats that expand too far raise ESongError
        // instead of exhausting memory.
        if (m_out.size() >= kMaxTrackBytes) fail(m_pos, "the song is too long (a repeat count too large?)");
        m_out.push_back(static_cast<std::uint8_t>(b));
    }
    void emit16(int v) {
        emit(v & 0xFF);
        emit((v >> 8) & 0xFF);
    }
    void emit32(std::int32_t v) {
        // Little-endian; a negative offset is written as its two's complement bytes through the
        // unsigned cast.
        for (int i = 0; i < 4; ++i) emit(static_cast<int>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
    }

    // Past the current range this gives '\0', which matches no command and no digit.
    char peek() const { return m_pos < m_end ? m_voice.text[m_pos] : '\0'; }
    // Besides blanks, '|' and ',' are skipped as separators.
    void skipSpace() {
        while (m_pos < m_end && (std::isspace(static_cast<unsigned char>(peek())) || peek() == '|' || peek() == ',')) ++m_pos;
    }
    bool digitNext() const { return std::isdigit(static_cast<unsigned char>(peek())) != 0; }
    bool numberNext() {
        skipSpace();
        return digitNext() || (peek() == '-' && m_pos + 1 < m_end && std::isdigit(static_cast<unsigned char>(m_voice.text[m_pos + 1])));
    }
    int number(int low, int high, const char* what) {
        skipSpace();
        const std::size_t at = m_pos;
        bool negative = false;
        if (peek() == '-') {
            negative = true;
            ++m_pos;
        }
        if (!digitNext()) fail(at, std::string("a number is missing: ") + what);
        long v = 0;
        while (digitNext()) {
            v = v * 10 + (peek() - '0');
            // The cap stops the value from overflowing before the range check.
            if (v > 1000000) fail(at, std::string("the number is too large: ") + what);
            ++m_pos;
        }
        if (negative) v = -v;
        if (v < low || v > high) {
            fail(at, std::string(what) + " must be from " + std::to_string(low) + " to " + std::to_string(high));
        }
        return static_cast<int>(v);
    }

    // A length after a note: a divisor (1 to 64) and dots, or the default length.
    double length() {
        double ticks = m_length;
        if (digitNext()) {
            // For example, "8." gives 88200 / 8 = 11025 ticks plus a dot of 5512.5, that is
            // 16537.5 ticks.
            const int d = number(1, 64, "a note length");
            ticks = kWholeTicks / d;
            double dot = ticks / 2;
            while (peek() == '.') {
                ticks += dot;
                dot /= 2;
                ++m_pos;
            }
        } else if (peek() == '.') {
            double dot = ticks / 2;
            while (peek() == '.') {
                ticks += dot;
                dot /= 2;
                ++m_pos;
            }
        }
        return ticks;
    }

    // A note name at m_pos (a to g with sharps and flats), as a note number 0 to 95.
    int noteName() {
        const std::size_t at = m_pos;
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(peek())));
        // Octave 4 puts c at 36 and a at 45; any number of sharps or flats may follow.
        int n = (m_octave - 1) * 12 + kNoteNames[c - 'a'];
        ++m_pos;
        while (peek() == '+' || peek() == '#' || peek() == '-') n += peek() == '-' ? -1 : 1, ++m_pos;
        if (n < 0 || n > 95) fail(at, "the note lies outside octaves 1 to 8");
        return n;
    }

    // Emits a note or rest of the given length in ticks; notes longer than one command
    // holds continue as tied notes.
    void timed(int op, double ticks, int glideTo = -1) {
        m_time += ticks;
        // The units come from the running total of time, so fractions do not drift: sixteen 64th
        // notes of 1378.125 ticks each sum to exactly 11025 units.
        long long units = std::llround(m_time / 2) - m_emitted;
        m_emitted += units;
        bool first = true;
        // A do-while loop, so a note of zero units still emits one command.
        do {
            // One command holds at most 65535 units; 70000 units become 65535, then a tie ('i')
            // and a note of 4465.
            const int n = static_cast<int>(std::min<long long>(units, 65535));
            units -= n;
            if (!first) emit('i');
            // Only the first part is a glide from op to glideTo; any continuation is a tied note
            // at the target pitch.
            if (glideTo >= 0 && first) {
                emit('j');
                emit(op);
                emit(glideTo);
            } else {
                emit(glideTo >= 0 ? glideTo : op);
            }
            emit16(n);
            first = false;
        } while (units > 0);
    }

    // The 32 values of a waveform or envelope definition.
    void table(int op, int count, int maxEntry, const char* what) {
        // The index limit depends on the table: waveforms 0 to 94, envelopes 0 to 15.
        const int n = number(0, count - 1, what);
        skipSpace();
        if (peek() == ':') ++m_pos;
        emit(op);
        emit(n);
        // Exactly 32 entries follow the index, so each definition is 34 bytes with its command
        // byte.
        for (int i = 0; i < 32; ++i) emit(number(0, maxEntry, "a table entry (32 are needed)"));
    }

    void run(std::size_t begin, std::size_t end) {
        // run is re-entered for each pass of a repeat; the caller's range end is restored on
        // return so the caller can continue.
        const std::size_t savedEnd = m_end;
        m_pos = begin;
        m_end = end;
        while (true) {
            skipSpace();
            if (m_pos >= m_end) break;
            const std::size_t at = m_pos;
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(peek())));
            if (c == ';') {
                while (m_pos < m_end && peek() != '\n') ++m_pos;
            } else if (peek() == 'L') {
                ++m_pos;
                if (m_loopPoint >= 0) fail(at, "a voice has one loop point");
                // The loop point is a position in the output; inside a repeat the second pass hits
                // it again and fails.
                m_loopPoint = static_cast<std::int64_t>(m_out.size());
            } else if (c >= 'a' && c <= 'g') {
                const int from = noteName();
                if (peek() == '/') {
                    ++m_pos;
                    while (peek() == '<' || peek() == '>') m_octave += peek() == '>' ? 1 : -1, ++m_pos;
                    const char t = static_cast<char>(std::tolower(static_cast<unsigned char>(peek())));
                    if (t < 'a' || t > 'g') fail(m_pos, "a glide needs the note it glides to");
                    const int to = noteName();
                    // A pending tie is emitted just before the note it ties into.
                    if (m_tie) emit('i');
                    m_tie = false;
                    timed(from, length(), to);
                } else {
                    if (m_tie) emit('i');
                    m_tie = false;
                    timed(from, length());
                }
            } else if (c == 'r') {
                ++m_pos;
                // A rest leaves a pending tie in place for the next note.
                timed(99, length());
            } else if (c == 'o') {
                ++m_pos;
                m_octave = number(1, 8, "an octave");
            } else if (c == '>' || c == '<') {
                ++m_pos;
                m_octave += c == '>' ? 1 : -1;
                if (m_octave < 1 || m_octave > 8) fail(at, "the octave must stay from 1 to 8");
            } else if (c == 'l') {
                ++m_pos;
                // A divisor is required here; length() then also reads any dots after it.
                if (!digitNext()) fail(m_pos, "a number is missing: a default length");
                m_length = length();
            } else if (c == 't') {
                ++m_pos;
                emit('g');
                emit16(number(1, 65535, "a tempo"));
            } else if (c == 'v') {
                ++m_pos;
                emit('d');
                emit(number(0, 255, "a volume"));
            } else if (c == '&') {
                ++m_pos;
                m_tie = true;
            } else if (c == '!') {
                ++m_pos;
                emit('l');
            } else if (c == '@') {
                ++m_pos;
                command(at);
            } else if (c == '[') {
                repeat(at);
            } else if (c == ']') {
                fail(at, "a \"]\" without its \"[\"");
            } else {
                fail(at, std::string("unknown command \"") + peek() + "\"");
            }
        }
        m_end = savedEnd;
    }

    void command(std::size_t at) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(peek())));
        if (digitNext()) {
            emit('f');
            emit(number(0, 111, "a waveform or sampled tone"));
            return;
        }
        ++m_pos;
        switch (c) {
            case 'v': emit('w'); emit(number(0, 255, "a velocity")); return;
            case 'e': emit('k'); emit(number(0, 15, "an envelope")); return;
            case 's': emit('e'); emit(number(0, 255, "an envelope speed")); return;
            // Negative values are stored as one byte in two's complement; -3 becomes 253, which
            // the player reads back as a signed byte.
            case 'd': emit('n'); emit(number(-128, 127, "a detune") & 0xFF); return;
            case 'y': emit('v'); emit(number(0, 255, "a vibrato delay")); return;
            case 't': emit('t'); emit(number(0, 1, "one-shot (0 or 1)")); return;
            case 'm': {
                const int reset = number(0, 1, "the vibrato reset (0 or 1)");
                const int speed = number(-128, 127, "the vibrato speed");
                const int depth = number(-128, 127, "the vibrato depth");
                emit('s');
                emit(reset);
                emit(speed & 0xFF);
                emit(depth & 0xFF);
                return;
            }
            case 'w': table('q', 95, 255, "a waveform number (0 to 94; 95 is the noise)"); return;
            case 'n': table('r', 16, 15, "an envelope number"); return;
            case 'u': {
                skipSpace();
                if (peek() != '"') fail(m_pos, "a sampled tone needs a file name in quotes");
                // The closing quote must lie inside the current range; the name is emitted raw
                // with a zero byte after it, as the player's text scan expects.
                const std::size_t close = m_voice.text.find('"', m_pos + 1);
                if (close == std::string::npos || close >= m_end) fail(m_pos, "the file name has no closing quote");
                const std::string name = m_voice.text.substr(m_pos + 1, close - m_pos - 1);
                if (name.empty()) fail(m_pos, "the file name is empty");
                m_pos = close + 1;
                const int tone = number(96, 111, "a sampled tone number");
                emit('u');
                for (char ch : name) emit(static_cast<unsigned char>(ch));
                emit(0);
                emit(tone);
                return;
            }
            default: fail(at, std::string("unknown command \"@") + c + "\"");
        }
    }

    void repeat(std::size_t at) {
        // m_pos is at the '[' here, so depth starts counting from it.
        const std::size_t bodyBegin = m_pos + 1;
        int depth = 0;
        std::size_t i = m_pos;
        for (; i < m_end; ++i) {
            const char ch = m_voice.text[i];
            // Brackets inside comments are not counted.
            if (ch == ';') {
                while (i < m_end && m_voice.text[i] != '\n') ++i;
                continue;
            }
            if (ch == '[') ++depth;
            if (ch == ']' && --depth == 0) break;
        }
        if (i >= m_end) fail(at, "a \"[\" without its \"]\"");
        const std::size_t bodyEnd = i;
        m_pos = i + 1;
        // The default count is 2; "[cde]3" compiles the body three times.
        const int count = digitNext() ? number(1, 999, "a repeat count") : 2;
        const std::size_t after = m_pos;
        // The body is compiled again on each pass, so octave and length changes carry from one
        // pass to the next and the output grows with the count.
        for (int k = 0; k < count; ++k) run(bodyBegin, bodyEnd);
        m_pos = after;
    }

    const TVoiceText& m_voice;
    std::vector<std::uint8_t> m_out;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    int m_octave = 4;
    double m_length = kWholeTicks / 4;
    double m_time = 0;
    long long m_emitted = 0;
    bool m_tie = false;
    std::int64_t m_loopPoint = -1;
};

}  // namespace

std::vector<std::uint8_t> CompileSong(std::string_view text) {
    // Split the text among the voices: "#N" at the start of a line (after blanks) selects
    // voice N for what follows; text before the first selection belongs to voice 0.
    std::array<TVoiceText, 10> voices;
    int current = 0;
    int line = 1;
    int column = 1;
    bool lineStart = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (lineStart && c == '#') {
            std::size_t j = i + 1;
            // Only one digit is allowed: "#12" and a bare "#" are rejected.
            if (j >= text.size() || !std::isdigit(static_cast<unsigned char>(text[j])) ||
                (j + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[j + 1])))) {
                throw ESongError(line, column, "\"#\" must be followed by a voice number from 0 to 9");
            }
            current = text[j] - '0';
            // The '#' and its digit are not copied into any voice text, but the columns still
            // count them.
            column += 2;
            i = j;
            lineStart = false;
            continue;
        }
        // Only blanks and tabs keep the line start, so "  #3" still selects voice 3.
        if (c != ' ' && c != '\t') lineStart = false;
        voices[current].text.push_back(c);
        voices[current].lines.push_back(line);
        voices[current].columns.push_back(column);
        if (c == '\n') {
            ++line;
            column = 1;
            lineStart = true;
        } else {
            ++column;
        }
    }
    // The header has the shape LoadSongBytes checks: a 4-byte format number, then the voice-count
    // byte of 10.
    std::vector<std::uint8_t> song = {0xB0, 0x04, 0x00, 0x00, 10};  // format 1200, ten voices
    for (const TVoiceText& voice : voices) {
        bool empty = true;
        // A voice with only blanks and comments gets no track (length 0), instead of a default
        // volume command followed by an end byte.
        for (std::size_t i = 0; i < voice.text.size() && empty; ++i) {
            if (voice.text[i] == ';') {
                while (i < voice.text.size() && voice.text[i] != '\n') ++i;
            } else if (!std::isspace(static_cast<unsigned char>(voice.text[i]))) {
                empty = false;
            }
        }
        std::vector<std::uint8_t> track;
        if (!empty) track = TCompiler(voice).compile();
        const auto size = static_cast<std::uint32_t>(track.size());
        // Each length is written as 32 bits in little-endian order, the order LoadSongBytes reads.
        for (int i = 0; i < 4; ++i) song.push_back(static_cast<std::uint8_t>((size >> (8 * i)) & 0xFF));
        song.insert(song.end(), track.begin(), track.end());
    }
    return song;
}

}  // namespace varno
