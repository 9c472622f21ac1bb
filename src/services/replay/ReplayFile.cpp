// Writing and reading recordings: a line-based text format, one fact a line, checked as it is read.
#include "services/replay/ReplayFile.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>

#include "base/Path.h"

namespace varno {
namespace {

// This is the first word of the first line; the second word is the format version.
constexpr std::string_view kMagic = "varno-replay";

// The most bytes a recording may have: a day of passes with busy input stays below.
constexpr std::size_t kRecordingLimit = std::size_t{256} << 20;

// Sixteen lowercase hex digits, zero-padded, so every hash has the same width. The reader takes
// them back with from_chars in base 16.
std::string Hex64(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

// %.17g writes enough significant digits for the double to read back bit for bit, so a replay sets
// the clock to exactly the recorded time.
std::string Number(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Only 0 and 1 have their own names; any other number is written as edit.
const char* DialogName(std::int32_t dialog) {
    switch (dialog) {
        case 0: return "input";
        case 1: return "select";
        default: return "edit";
    }
}

// One event as a line of the file: the input script's own syntax for keys, the mouse and
// the sticks; dialog answers with their texts escaped.
std::string FormatEvent(const TInputEvent& e) {
    // Every event line starts with its frame number and a space.
    const std::string frame = std::to_string(e.frame) + " ";
    switch (e.kind) {
        case TInputEventKind::KeyDown: return frame + "key " + std::to_string(e.key) + " down\n";
        case TInputEventKind::KeyUp: return frame + "key " + std::to_string(e.key) + " up\n";
        case TInputEventKind::MouseMove:
            return frame + "mouse " + std::to_string(e.x) + " " + std::to_string(e.y) + "\n";
        case TInputEventKind::Press:
        case TInputEventKind::Release:
            // Any button other than Left is written as right.
            return frame + (e.kind == TInputEventKind::Press ? "press " : "release ") +
                   (e.button == TMouseButton::Left ? "left\n" : "right\n");
        case TInputEventKind::Joystick:
            // A stick with no reading is written as off, with no position or buttons.
            if (!e.ok) return frame + "joy " + std::to_string(e.key) + " off\n";
            return frame + "joy " + std::to_string(e.key) + " " + std::to_string(e.stickX) + " " +
                   std::to_string(e.stickY) + " " + std::to_string(e.stickButtons) + "\n";
        case TInputEventKind::DialogAnswer: {
            std::string line = frame + "answer " + DialogName(e.dialog);
            // Select writes only the chosen button; for example, frame 12 with choice 2 gives "12
            // answer select 2".
            if (e.dialog == 1) return line + " " + std::to_string(e.choice) + "\n";
            // A cancelled input writes no text, so whatever text the event carried is dropped.
            if (e.dialog == 0 && !e.ok) return line + " cancel\n";
            if (e.dialog == 0) line += " ok";
            // An empty text leaves a trailing space, which Words ignores, so ParseAnswer sees no
            // text word and reads back an empty text.
            return line + " " + EscapeText(e.text) + "\n";
        }
    }
    // A kind outside the switch gives an empty string and so adds no line.
    return {};
}

class TReader {
public:
    TReader(const std::string& fileName, std::string_view text) : m_fileName(fileName), m_text(text) {}

    // The message reads "FILE:LINE: what", where LINE is the line last returned by next().
    [[noreturn]] void fail(const std::string& what) const {
        throw EReplayFile(m_fileName + ":" + std::to_string(m_line) + ": " + what);
    }
    // This is for faults of the file as a whole, so the message has no line number.
    [[noreturn]] void failFile(const std::string& what) const { throw EReplayFile(m_fileName + ": " + what); }

    // The next line without its end; false at the end of the text.
    bool next(std::string_view& line) {
        // After a last line with no newline, m_pos lies past the end, hence >=. A text ending in a
        // newline yields no empty line after it.
        if (m_pos >= m_text.size()) return false;
        std::size_t end = m_text.find('\n', m_pos);
        if (end == std::string_view::npos) end = m_text.size();
        line = m_text.substr(m_pos, end - m_pos);
        // Lines ending in CR LF read the same as lines ending in LF alone.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        m_pos = end + 1;
        // m_line becomes the 1-based number of the line just returned; before the first call it is
        // 0.
        ++m_line;
        return true;
    }
    int line() const { return m_line; }

    template <typename T>
    T integer(std::string_view word, const char* what, int base = 10) const {
        T value{};
        // The whole word must be consumed, so "12x" and "" fail. A value outside T's range also
        // fails, since from_chars reports it as an error.
        const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, base);
        if (word.empty() || ec != std::errc() || end != word.data() + word.size()) {
            fail(std::string(what) + " must be a whole number, not \"" + std::string(word) + "\"");
        }
        return value;
    }
    double real(std::string_view word, const char* what) const {
        double value = 0;
        const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
        // Infinity and NaN are refused, so every clock value read is finite.
        if (word.empty() || ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) {
            fail(std::string(what) + " must be a number, not \"" + std::string(word) + "\"");
        }
        return value;
    }
    std::string text(std::string_view word) const {
        std::optional<std::string> text = UnescapeText(word);
        // A % followed by fewer than two hex digits is refused here.
        if (!text) fail("a malformed %-escape in \"" + std::string(word) + "\"");
        return *text;
    }

private:
    std::string m_fileName;
    std::string_view m_text;
    std::size_t m_pos = 0;
    int m_line = 0;
};

// Splits on spaces only. Runs of spaces collapse and leading or trailing ones vanish, so "  a  b "
// gives a and b. Tabs and other whitespace stay inside a word.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The header's lines in their fixed order: "NAME VALUE ...".
std::vector<std::string_view> HeaderLine(TReader& reader, const char* name, std::size_t values) {
    std::string_view line;
    if (!reader.next(line)) reader.failFile("the recording is cut short in its header");
    std::vector<std::string_view> words = Words(line);
    // Both the name and the exact number of values must match; for example, "seed 5" fails against
    // seed with 2 values.
    if (words.empty() || words[0] != name || words.size() != values + 1) {
        reader.fail(std::string("expected the header line \"") + name + "\" with " + std::to_string(values) +
                    (values == 1 ? " value" : " values"));
    }
    return words;
}

TReplayHeader ParseHeader(TReader& reader) {
    TReplayHeader header;
    std::string_view line;
    if (!reader.next(line)) reader.failFile("the file is empty, not a varno recording");
    std::vector<std::string_view> words = Words(line);
    // The line must have exactly two words, the first being the magic.
    if (words.size() != 2 || words[0] != kMagic) reader.failFile("not a varno recording");
    header.version = reader.integer<int>(words[1], "the version");
    // Only versions 1 through kReplayVersion are read; any other is refused before the rest of the
    // header.
    if (header.version < 1 || header.version > kReplayVersion) {
        reader.failFile("recorded in format version " + std::to_string(header.version) +
                        ", which this program cannot read (it reads version " + std::to_string(kReplayVersion) + ")");
    }
    words = HeaderLine(reader, "kind", 1);
    if (words[1] == "recording") header.kind = TReplayKind::Recording;
    else if (words[1] == "capsule") header.kind = TReplayKind::Capsule;
    else reader.fail("the kind is recording or capsule, not \"" + std::string(words[1]) + "\"");
    header.kernelHash = reader.integer<std::int32_t>(HeaderLine(reader, "kernel", 1)[1], "the kernel hash");
    words = HeaderLine(reader, "page", 1);
    // "-" stands for no page; any other word is read as an escaped text.
    if (words[1] != "-") header.page = reader.text(words[1]);
    words = HeaderLine(reader, "seed", 2);
    header.seedStart = reader.integer<std::uint32_t>(words[1], "the seed");
    header.seedReady = reader.integer<std::uint32_t>(words[2], "the seed");
    words = HeaderLine(reader, "clock", 2);
    header.clockStart = reader.real(words[1], "the clock");
    header.clockReady = reader.real(words[2], "the clock");
    header.first = reader.integer<std::int64_t>(HeaderLine(reader, "first", 1)[1], "the first frame");
    if (header.first < 0) reader.fail("the first frame cannot be negative");
    // A bare frames line closes the header, and the frame lines follow it.
    HeaderLine(reader, "frames", 0);
    return header;
}

// A dialog answer line: "N answer input ok TEXT", "N answer input cancel",
// "N answer select B", "N answer edit TEXT".
TInputEvent ParseAnswer(const TReader& reader, const std::vector<std::string_view>& words) {
    TInputEvent event;
    event.kind = TInputEventKind::DialogAnswer;
    const auto expect = [&](bool ok) {
        if (!ok) reader.fail("expected \"FRAME answer input ok TEXT|input cancel|select B|edit TEXT\"");
    };
    // The first two words are the frame and "answer", so the dialog's name is the third.
    expect(words.size() >= 3);
    if (words[2] == "input") {
        event.dialog = 0;
        expect(words.size() >= 4);
        if (words[3] == "cancel") {
            expect(words.size() == 4);
            event.ok = false;
        } else {
            // After ok, a text word may follow or not; without one the text stays empty.
            expect(words[3] == "ok" && words.size() <= 5);
            if (words.size() == 5) event.text = reader.text(words[4]);
        }
    } else if (words[2] == "select") {
        expect(words.size() == 4);
        event.dialog = 1;
        // Any 32-bit whole number is taken, negative ones too.
        event.choice = reader.integer<std::int32_t>(words[3], "the button");
    } else if (words[2] == "edit") {
        expect(words.size() <= 4);
        event.dialog = 2;
        if (words.size() == 4) event.text = reader.text(words[3]);
    } else {
        expect(false);
    }
    return event;
}

// Lines with these verbs go to the input script's parser; every other frame line is read in
// ParseRecording.
bool IsInputVerb(std::string_view verb) {
    return verb == "key" || verb == "mouse" || verb == "press" || verb == "release" || verb == "joy";
}

}  // namespace

std::string EscapeText(std::string_view text) {
    static const char* const kDigits = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Only printable ASCII other than space, % and # stays as it is. Every other byte becomes
        // % and two uppercase hex digits, so "a b%" gives "a%20b%25". Escaped text never holds a
        // space, so it stays one word of its line.
        if (byte > 0x20 && byte < 0x7F && byte != '%' && byte != '#') {
            out += c;
        } else {
            out += '%';
            out += kDigits[byte >> 4];
            out += kDigits[byte & 15];
        }
    }
    return out;
}

std::optional<std::string> UnescapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        unsigned value = 0;
        // Two characters must follow the %. For "%4" at the end of the text, i + 2 equals the size
        // and the text is refused.
        if (i + 2 >= text.size()) return std::nullopt;
        const auto [end, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
        if (ec != std::errc() || end != text.data() + i + 3) return std::nullopt;
        // Any byte value from 0 to 255 comes back, even one EscapeText would never leave bare.
        out += static_cast<char>(value);
        // Skips the two digits; the loop's own ++i then steps past the last one.
        i += 2;
    }
    return out;
}

// Writes the lines in the order ParseHeader demands, with an empty page written as "-".
std::string FormatHeader(const TReplayHeader& h) {
    std::string text = std::string(kMagic) + " " + std::to_string(h.version) + "\n";
    text += std::string("kind ") + (h.kind == TReplayKind::Capsule ? "capsule" : "recording") + "\n";
    text += "kernel " + std::to_string(h.kernelHash) + "\n";
    text += "page " + (h.page.empty() ? std::string("-") : EscapeText(h.page)) + "\n";
    text += "seed " + std::to_string(h.seedStart) + " " + std::to_string(h.seedReady) + "\n";
    text += "clock " + Number(h.clockStart) + " " + Number(h.clockReady) + "\n";
    text += "first " + std::to_string(h.first) + "\n";
    text += "frames\n";
    return text;
}

std::string FormatFrame(const TRecordedFrame& frame) {
    const std::string number = std::to_string(frame.frame);
    std::string text = number + " clock " + Number(frame.clock) + "\n";
    for (const TInputEvent& event : frame.events) {
        // Each event is stamped with the frame it is filed under, whatever frame it carried
        // before.
        TInputEvent stamped = event;
        stamped.frame = frame.frame;
        text += FormatEvent(stamped);
    }
    for (const TFileNote& note : frame.files) {
        // "missing" stands where no hash was taken. The path is escaped so that it stays one word.
        text += number + " file " + (note.hash ? Hex64(*note.hash) : std::string("missing")) + " " +
                EscapeText(note.path) + "\n";
    }
    return text;
}

std::string FormatPicture(std::int64_t frame, std::uint64_t hash) {
    return std::to_string(frame) + " picture " + Hex64(hash) + "\n";
}

// Only dialogs with a positive count get a line; zero counts are left out.
std::string FormatPending(const std::array<std::int32_t, 3>& pending) {
    std::string text;
    for (std::int32_t dialog = 0; dialog < 3; ++dialog) {
        const std::int32_t count = pending[static_cast<std::size_t>(dialog)];
        if (count > 0) text += std::string("pending ") + DialogName(dialog) + " " + std::to_string(count) + "\n";
    }
    return text;
}

std::string FormatEnd(std::int64_t end) { return std::to_string(end) + " end\n"; }

std::string FormatRecording(const TRecording& r) {
    std::string text = FormatHeader(r.header);
    auto picture = r.pictures.begin();
    // The pictures map is ordered by frame, so one iterator walks it once. All pictures up to a
    // frame come before that frame's clock line, which the parser accepts because next equals that
    // frame then.
    const auto picturesUpTo = [&](std::int64_t frame) {
        for (; picture != r.pictures.end() && picture->first <= frame; ++picture) {
            text += FormatPicture(picture->first, picture->second);
        }
    };
    for (const TRecordedFrame& frame : r.frames) {
        picturesUpTo(frame.frame);
        text += FormatFrame(frame);
    }
    // Writes the pictures up to the end frame; any past the end are not written.
    picturesUpTo(r.end);
    if (r.error) {
        // The error and its stack come after the last frame, where the parser's check that the
        // frame is at most next still holds.
        text += std::to_string(r.error->frame) + " error " + EscapeText(r.error->text) + "\n";
        for (const auto& [path, offset] : r.error->stack) {
            text += std::to_string(r.error->frame) + " stack " + EscapeText(path) + " " + std::to_string(offset) + "\n";
        }
    }
    // Log and pending lines carry no frame number.
    for (const std::string& line : r.log) text += "log " + EscapeText(line) + "\n";
    text += FormatPending(r.pendingAnswers);
    // The end line must be last; the parser refuses anything after it but blank lines.
    text += FormatEnd(r.end);
    return text;
}

TRecording ParseRecording(std::string_view text, const std::string& fileName) {
    TReader reader(fileName, text);
    TRecording recording;
    recording.header = ParseHeader(reader);
    const std::int64_t first = recording.header.first;
    // The lines of keys, the mouse and the sticks go to the input script's reader, at their
    // own line numbers (the other lines left blank) so that its messages point at them.
    std::string inputLines(static_cast<std::size_t>(reader.line()), '\n');
    std::vector<TInputEvent> answers;
    std::vector<std::pair<std::int64_t, TFileNote>> files;
    bool ended = false;
    std::int64_t next = first;  // the frame whose clock line comes next
    std::string_view line;
    while (reader.next(line)) {
        // Every line first adds its newline; an input line then takes that newline back and puts
        // itself in its place.
        inputLines += '\n';
        const std::vector<std::string_view> words = Words(line);
        // Blank lines are allowed anywhere, even after the end line.
        if (words.empty()) continue;
        if (ended) reader.fail("nothing may follow the end line");
        if (words[0] == "log") {
            if (words.size() > 2) reader.fail("expected \"log TEXT\"");
            // A log line with no text word reads as an empty log line.
            recording.log.push_back(words.size() == 2 ? reader.text(words[1]) : std::string());
            continue;
        }
        if (words[0] == "pending") {
            if (words.size() != 3) reader.fail("expected \"pending input|select|edit COUNT\"");
            // 3 marks a dialog name that is not known.
            const std::size_t dialog = words[1] == "input" ? 0 : words[1] == "select" ? 1 : words[1] == "edit" ? 2 : 3;
            if (dialog == 3) reader.fail("a dialog is input, select or edit, not \"" + std::string(words[1]) + "\"");
            const auto count = reader.integer<std::int32_t>(words[2], "the count");
            if (count < 0 || count > 1000000) reader.fail("the count " + std::to_string(count) + " is out of range");
            recording.pendingAnswers[dialog] = count;
            continue;
        }
        if (words.size() < 2) reader.fail("expected \"FRAME WHAT ...\"");
        const auto frame = reader.integer<std::int64_t>(words[0], "the frame");
        const std::string_view verb = words[1];
        // Every line but the end and the pictures belongs to the frame whose clock came last.
        const bool ofCurrent =
            verb != "end" && verb != "picture" && verb != "clock" && verb != "error" && verb != "stack";
        // Before the first clock line, next - 1 is first - 1, so such lines fail. For example,
        // with first 5 and clocks 5 and 6 read, next is 7 and only frame 6 is accepted.
        if (ofCurrent && (frame != next - 1 || frame < first)) {
            reader.fail("frame " + std::to_string(frame) + " is out of order (frame " + std::to_string(next - 1) +
                        " is being read)");
        }
        if (verb == "clock") {
            if (words.size() != 3) reader.fail("expected \"FRAME clock MS\"");
            // Clock lines must run one by one from first, with no gap and no repeat.
            if (frame != next) {
                reader.fail("frame " + std::to_string(frame) + " where frame " + std::to_string(next) + " was due");
            }
            TRecordedFrame recorded;
            recorded.frame = frame;
            recorded.clock = reader.real(words[2], "the clock");
            recording.frames.push_back(std::move(recorded));
            ++next;
        } else if (IsInputVerb(verb)) {
            // Replaces the newline added for this line, so inputLines keeps the file's line
            // numbers.
            inputLines.pop_back();
            inputLines += line;
            inputLines += '\n';
        } else if (verb == "answer") {
            TInputEvent event = ParseAnswer(reader, words);
            event.frame = frame;
            // The answer keeps its file line so that the sort below can place it among its frame's
            // input events.
            event.line = reader.line();
            answers.push_back(std::move(event));
        } else if (verb == "file") {
            if (words.size() != 4) reader.fail("expected \"FRAME file HASH PATH\"");
            TFileNote note;
            if (words[2] != "missing") note.hash = reader.integer<std::uint64_t>(words[2], "the hash", 16);
            note.path = reader.text(words[3]);
            files.emplace_back(frame, std::move(note));
        } else if (verb == "picture") {
            if (words.size() != 3) reader.fail("expected \"FRAME picture HASH\"");
            // A picture may name any frame from first up to next, the frame whose clock is due;
            // once every clock is read, that is also the end frame.
            if (frame < first || frame > next) reader.fail("a picture of frame " + std::to_string(frame) + " out of order");
            recording.pictures[frame] = reader.integer<std::uint64_t>(words[2], "the hash", 16);
        } else if (verb == "error") {
            if (words.size() != 3) reader.fail("expected \"FRAME error TEXT\"");
            if (recording.error) reader.fail("a second error");
            if (frame < first || frame > next) reader.fail("the error's frame " + std::to_string(frame) + " is out of order");
            recording.error = TRecordedError{frame, reader.text(words[2]), {}};
        } else if (verb == "stack") {
            // A stack line is accepted only after the error line.
            if (words.size() != 4 || !recording.error) reader.fail("expected \"FRAME stack PATH OFFSET\" after the error");
            recording.error->stack.emplace_back(reader.text(words[2]), reader.integer<std::int32_t>(words[3], "the offset"));
        } else if (verb == "end") {
            if (words.size() != 2) reader.fail("expected \"FRAME end\"");
            // The end frame must be one past the last clock's frame; for example, first 5 with
            // clocks 5 to 9 needs "10 end".
            if (frame != next) {
                reader.fail("the end says " + std::to_string(frame) + " frames, the clock lines " + std::to_string(next));
            }
            recording.end = frame;
            ended = true;
        } else {
            reader.fail("unknown line \"" + std::string(verb) + "\"");
        }
    }
    // Without the end line the file counts as cut short, even if every frame line parsed.
    if (!ended) {
        reader.failFile("the recording is cut short after frame " + std::to_string(next - 1) +
                        " (its end line is missing)");
    }
    if (recording.error && recording.header.kind != TReplayKind::Capsule) {
        reader.failFile("a recording that is not a capsule holds an error");
    }
    std::vector<TInputEvent> events;
    try {
        // Thanks to the padding, the script's messages point at the recording's own lines. They
        // are rethrown as recording errors.
        events = TInputScript::Parse(inputLines, fileName).events();
    } catch (const EInputScript& e) {
        throw EReplayFile(e.what());
    }
    events.insert(events.end(), answers.begin(), answers.end());
    // The sort is stable, by frame and then by each event's line field, so answers fall among the
    // input events of their frame.
    std::stable_sort(events.begin(), events.end(), [](const TInputEvent& a, const TInputEvent& b) {
        return a.frame != b.frame ? a.frame < b.frame : a.line < b.line;
    });
    for (TInputEvent& event : events) {
        // Every event's frame passed the order check, and frames were filled from first with no
        // gap, so frame - first is its index; for example, first 100 and frame 102 give index 2.
        recording.frames[static_cast<std::size_t>(event.frame - first)].events.push_back(std::move(event));
    }
    for (auto& [frame, note] : files) {
        recording.frames[static_cast<std::size_t>(frame - first)].files.push_back(std::move(note));
    }
    return recording;
}

TRecording LoadRecording(const std::string& path) {
    // At most 256 << 20 bytes (256 MiB) are read; a larger or unreadable file is refused with a
    // message naming path.
    TFileRead read = ReadFileLimited(path, kRecordingLimit);
    if (read.status != TReadStatus::Ok) throw EReplayFile(ReadFailureText(path, read.status, kRecordingLimit));
    return ParseRecording(read.bytes, path);
}

}  // namespace varno
