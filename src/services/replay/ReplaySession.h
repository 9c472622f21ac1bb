// TReplaySession: records what enters a game run, replays a recording exactly, and keeps the crash capsule.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "runtime/TraceList.h"
#include "services/input/InputScript.h"
#include "services/replay/LiveCapture.h"
#include "services/replay/PassClock.h"
#include "services/replay/ReplayFile.h"

namespace varno {

class IInput;
class THeadlessInput;

enum class TReplayMode {
    Play,    // an ordinary run: only the capsule's ring of the last minute
    Record,  // --record FILE: everything, to FILE, besides the ring
    Replay,  // --replay FILE: fed back from FILE and compared with it
};

// The exit status of a replay that went another way than its recording.
constexpr int kStatusDiverged = 4;

// How long the ring of frames reaches back, in the recorded clock's milliseconds, and
// the most frames it keeps however fast the passes come.
constexpr double kCapsuleMs = 60000;
constexpr std::size_t kCapsuleFrames = 60 * 1000;
// While the whole run so far fits in this many bytes of recorded passes (hours of play: an
// idle pass takes about 20), a capsule holds all of it and replays up to its error; after
// that only the ring's last minute is kept.
constexpr std::size_t kCapsuleHistoryBytes = std::size_t{16} << 20;
// A picture check every this many passes, and one at the end.
constexpr std::int64_t kPictureEvery = 60;

// What the run hands the session once its screen and input exist.
struct TReplaySeams {
    // The input the game reads in a replay, fed from the recording.
    THeadlessInput* replayInput = nullptr;
    // Where replayed mouse events go besides (the screen's handlers).
    TPointerTarget pointer;
    // A hash of the pixels on the screen now.
    std::function<std::uint64_t()> pictureHash;
};

// One per game run, in this order: the constructor (a replay loads its file here),
// begin() before start-up, started() after it, then passStart/passInput/passEnd around
// every pass of the idle loop, and finish() at the end. Every run keeps the ring; the
// first shown error with a script stack of each text and pass (at most kMaxCapsules) writes the
// ring, the log's tail and the stack as a capsule in the cache directory.
class TReplaySession {
public:
    static constexpr int kMaxCapsules = 5;

    // Throws EReplayFile when a replay's file cannot be read, and EVarno when a
    // recording's file cannot be written.
    TReplaySession(TReplayMode mode, const std::string& file);
    ~TReplaySession();
    TReplaySession(const TReplaySession&) = delete;
    TReplaySession& operator=(const TReplaySession&) = delete;

    TReplayMode mode() const { return m_mode; }
    // A replay's recording.
    const TRecording& recording() const { return m_recording; }
    // The page a replay opens: its recording's, resolved against programDir (a system
    // path); empty for the project's own first page.
    std::string replayPage(const std::string& programDir) const;

    // Before start-up: the clock the game is to read from now on (source's time, frozen
    // pass by pass); a replay also gives the random generator its recorded state.
    IClock& begin(IClock& source);
    // A recording of a windowed run compares this live input pass by pass.
    void captureLive(IInput& live);
    // A headless recording keeps the events of the --input player as it plays them.
    void observe(TInputPlayer& player);
    // Start-up has finished: what the run is (kernel, the page of the command line as a
    // system path, empty when none), the files it read, the seams for the passes.
    void started(std::int32_t kernelHash, const std::string& page, TReplaySeams seams);

    // The idle loop's pass number pass begins: the clock (frozen or fed back) and, every
    // kPictureEvery passes, the picture check. Call first thing before the pass.
    void passStart(std::int64_t pass);
    // The input of the pass, once everything else before it has run: a replay plays it, a
    // recording takes it; the files of a newly loaded page are noted.
    void passInput(std::int64_t pass);
    // The pass has run (before the window's events are handled).
    void passEnd();

    // A replay that diverged or reached its capsule's error ends the run early.
    bool stopped() const { return m_diverged.has_value() || m_reachedError; }
    // The passes a replay runs.
    std::int64_t passesToRun() const { return m_recording.end - m_recording.header.first; }
    // The end after passes passes: completes the recording, or reports how the replay
    // went (on standard error). Returns the exit status: 0, or kStatusDiverged.
    int finish(std::int64_t passes);

private:
    void noteFile(const std::string& path, std::optional<std::uint64_t> hash);
    void noteTreeFiles();
    void checkNote(const TFileNote& note);
    void diverge(std::int64_t frame, const std::string& why);
    void closeFrame();
    void onLog(std::string_view text, const TTraceList* trace, bool shown);
    void writeCapsule(std::string_view text, const TTraceList& trace);
    void write(const std::string& text);
    std::array<std::int32_t, 3> pendingAnswers() const;
    std::uint64_t picture();
    const TRecordedFrame* recordedFrame(std::int64_t frame) const;

    TReplayMode m_mode;
    std::string m_file;
    std::FILE* m_out = nullptr;
    TRecording m_recording;  // a replay's; a recording's header
    std::unique_ptr<TPassClock> m_clock;
    TReplaySeams m_seams;
    std::unique_ptr<TLiveCapture> m_live;
    std::unique_ptr<TInputPlayer> m_player;
    bool m_started = false;

    std::int64_t m_pass = -1;  // the pass running or last run
    bool m_inPass = false;
    TRecordedFrame m_current;  // the pass being recorded
    std::deque<TRecordedFrame> m_ring;
    std::string m_history;  // every pass so far as the file writes it, while it fits
    bool m_historyWhole = true;
    std::deque<std::string> m_log;
    std::set<std::string> m_noted;  // the files hashed so far
    std::string m_pageSeen;
    std::set<std::string> m_capsuleTexts;
    std::optional<std::int64_t> m_capsulePass;  // the pass of the last capsule written
    // The dialog answers an --input script announced and those played so far.
    std::array<std::int32_t, 3> m_announced{};
    std::array<std::int32_t, 3> m_answered{};

    std::optional<std::string> m_diverged;  // "frame N: why"
    bool m_reachedError = false;
};

// Where capsules go: the directory of the compiled caches.
std::string CapsuleDirectory();

}  // namespace varno
