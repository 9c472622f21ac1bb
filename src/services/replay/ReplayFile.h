// TRecording: what enters a run from outside, frame by frame, and its text file format (docs/replay.md).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Error.h"
#include "services/input/InputScript.h"

namespace varno {

// A recording or capsule that cannot be read; the text names the file (and the line).
class EReplayFile : public EVarno {
public:
    explicit EReplayFile(const std::string& message) : EVarno(message) {}
};

// The version this program writes and the newest it reads.
constexpr int kReplayVersion = 1;

enum class TReplayKind { Recording, Capsule };

// A file the run read and the hash of its bytes (FNV-1a, 64 bits); no hash when it was
// missing. The path is relative to the program directory when it lies inside it.
struct TFileNote {
    std::string path;
    std::optional<std::uint64_t> hash;

    bool operator==(const TFileNote&) const = default;
};

// One pass of the idle loop: the clock it ran at, the input that arrived before it, and
// the files read during it.
struct TRecordedFrame {
    std::int64_t frame = 0;
    double clock = 0;
    std::vector<TInputEvent> events;
    std::vector<TFileNote> files;
};

// The error that made a capsule, with the script stack (source path, byte offset) at the
// time it was shown.
struct TRecordedError {
    std::int64_t frame = 0;  // the pass during (or before) which it was shown
    std::string text;        // Shift-JIS, as shown
    std::vector<std::pair<std::string, std::int32_t>> stack;
};

struct TReplayHeader {
    int version = kReplayVersion;
    TReplayKind kind = TReplayKind::Recording;
    std::int32_t kernelHash = 0;
    // The page of the command line (relative to the program directory when inside it);
    // empty when none was given and the project's own first page opened.
    std::string page;
    std::uint32_t seedStart = 0;  // the random generator before start-up (fed back)
    std::uint32_t seedReady = 0;  // ... and once start-up finished (compared)
    double clockStart = 0;        // the clock while the system starts
    double clockReady = 0;        // ... and when the frame loop starts
    std::int64_t first = 0;       // the first frame kept (a capsule of a long run: > 0)
};

struct TRecording {
    TReplayHeader header;
    std::vector<TRecordedFrame> frames;            // first .. end - 1, one per pass
    std::map<std::int64_t, std::uint64_t> pictures;  // frame -> hash of the screen before it
    std::optional<TRecordedError> error;           // capsules
    std::vector<std::string> log;                  // capsules: the last log lines (Shift-JIS)
    // Per dialog (input, select, editor): the answers still to come when the run ended, so
    // that a dialog opened then waits as it did.
    std::array<std::int32_t, 3> pendingAnswers{};
    std::int64_t end = 0;                          // the number of passes of the run
};

// The text of a recording's header (up to and including the line that ends it).
std::string FormatHeader(const TReplayHeader& header);
// The lines of one frame, of a picture check, of the end.
std::string FormatFrame(const TRecordedFrame& frame);
std::string FormatPicture(std::int64_t frame, std::uint64_t hash);
std::string FormatPending(const std::array<std::int32_t, 3>& pending);
std::string FormatEnd(std::int64_t end);
// A whole recording (capsules are written in one go).
std::string FormatRecording(const TRecording& recording);

// Reads a recording from text; fileName names it in messages. Throws EReplayFile for a
// file that is not a recording, of a newer version, corrupt or cut short.
TRecording ParseRecording(std::string_view text, const std::string& fileName);
// Reads the file at path; throws EReplayFile, also when it cannot be read.
TRecording LoadRecording(const std::string& path);

// Texts and paths in the file: every byte outside "!" .. "~", and "%" and "#", as %XX.
std::string EscapeText(std::string_view text);
// The inverse; nothing for a malformed escape.
std::optional<std::string> UnescapeText(std::string_view text);

}  // namespace varno
