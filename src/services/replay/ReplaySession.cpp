// The recording, the replay and the crash capsule of a game run.
#include "services/replay/ReplaySession.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <utility>

#include "base/Path.h"
#include "base/Text.h"
#include "resources/PageHash.h"
#include "resources/SystemPath.h"
#include "resources/page/PageState.h"
#include "runtime/Kernel.h"
#include "runtime/Log.h"
#include "runtime/Resource.h"
#include "runtime/natives/ScriptRandom.h"
#include "services/dialogs/Dialogs.h"
#include "services/replay/ReadWatch.h"

namespace varno {
namespace {

// The log lines a capsule keeps, and the bytes kept of each.
constexpr std::size_t kLogLines = 200;
constexpr std::size_t kLogLineBytes = 1000;

// A system path as the recording names it: relative to the program directory.
std::string RecordedPath(const std::string& systemPath) { return RelativePath(systemPath, ProgramDirectory()); }

// One line on standard error; text is UTF-8 (script texts and system paths are converted
// by the caller).
void PrintLine(const std::string& text) {
    std::fprintf(stderr, "varno: %s\n", text.c_str());
    std::fflush(stderr);
}

}  // namespace

// Only the directory part of a temporary name for "capsule" is used, so capsules land wherever the
// compiled caches go.
std::string CapsuleDirectory() { return DirectoryOf(TempName("capsule", "")); }

// A replay loads its file here and refuses a capsule whose first kept frame is above 0. Record
// truncates or creates its file. Play opens nothing. The log and read-watch listeners are
// installed in every mode, so even an ordinary run can write capsules.
TReplaySession::TReplaySession(TReplayMode mode, const std::string& file) : m_mode(mode), m_file(file) {
    if (mode == TReplayMode::Replay) {
        m_recording = LoadRecording(file);
        const TReplayHeader& header = m_recording.header;
        if (header.first > 0) {
            // For example, a capsule with first 3000 and end 6600 gives "frames 3000 to 6599".
            throw EReplayFile(file + ": the capsule keeps only frames " + std::to_string(header.first) + " to " +
                              std::to_string(m_recording.end - 1) +
                              " of a longer run, and a run replays only from its start (record it with --record)");
        }
    } else if (mode == TReplayMode::Record) {
        m_out = std::fopen(file.c_str(), "wb");
        if (m_out == nullptr) throw EVarno("cannot write the recording to " + file);
    }
    // The listeners capture this; the destructor clears them again, so no callback can reach a
    // destroyed session.
    SetLogListener([this](std::string_view text, const TTraceList* trace, bool shown) { onLog(text, trace, shown); });
    // Every file read is noted under its path relative to the program directory, the same form
    // noteTreeFiles uses, so both kinds of note compare equal in a replay.
    ReadWatch().listener = [this](const std::filesystem::path& file, std::optional<std::uint64_t> hash) {
        noteFile(RecordedPath(SystemPath(file)), hash);
    };
}

// The callbacks are detached before the file is closed. m_out is still open here only when finish
// did not run, for example after an exception.
TReplaySession::~TReplaySession() {
    SetLogListener({});
    ReadWatch().listener = {};
    if (m_player) m_player->onPlay = {};
    if (m_out != nullptr) std::fclose(m_out);
}

// An empty page stays empty, meaning the project's own first page. A path recorded outside the
// program directory is absolute and is returned as it stands. Only relative paths are resolved.
std::string TReplaySession::replayPage(const std::string& programDir) const {
    const std::string& page = m_recording.header.page;
    if (page.empty() || IsAbsolutePath(page)) return page;
    return ResolvePath(page, programDir);
}

// Must run before start-up, since started() and every pass use m_clock. Play mode also fills the
// header, because capsules copy m_recording.header.
IClock& TReplaySession::begin(IClock& source) {
    m_clock = std::make_unique<TPassClock>(source);
    TReplayHeader& header = m_recording.header;
    if (m_mode == TReplayMode::Replay) {
        ScriptRandom().setState(header.seedStart);
        m_clock->set(header.clockStart);
    } else {
        header.seedStart = ScriptRandom().state();
        header.clockStart = m_clock->freeze();
    }
    // Resets to frame 0, which collects start-up's files and input until the first pass closes it.
    m_current = TRecordedFrame{};
    return *m_clock;
}

// A replay takes no live input; its input comes from the recording.
void TReplaySession::captureLive(IInput& live) {
    if (m_mode != TReplayMode::Replay) m_live = std::make_unique<TLiveCapture>(live);
}

// Counts the dialog answers the script announces, so pendingAnswers can tell which are still
// unplayed when the run ends.
void TReplaySession::observe(TInputPlayer& player) {
    if (m_mode == TReplayMode::Replay) return;
    for (const TInputEvent& event : player.script().events()) {
        if (event.kind == TInputEventKind::DialogAnswer) ++m_announced[static_cast<std::size_t>(event.dialog)];
    }
    player.onPlay = [this](const TInputEvent& event) {
        if (event.kind == TInputEventKind::DialogAnswer) ++m_answered[static_cast<std::size_t>(event.dialog)];
        TInputEvent kept = event;
        // The event is filed under the pass being recorded, whatever frame the script gave it.
        kept.frame = m_current.frame;
        m_current.events.push_back(std::move(kept));
    };
}

// A kernel or seed mismatch here only records the divergence; the run goes on until the caller
// sees stopped().
void TReplaySession::started(std::int32_t kernelHash, const std::string& page, TReplaySeams seams) {
    m_seams = std::move(seams);
    m_started = true;
    TReplayHeader& header = m_recording.header;
    if (m_mode == TReplayMode::Replay) {
        if (kernelHash != header.kernelHash) {
            diverge(0, "the kernel differs from the recording's (hash " + std::to_string(kernelHash) + ", recorded " +
                           std::to_string(header.kernelHash) + ")");
        }
        // The clock is set to clockReady before the tree's files are noted, matching the order of
        // the recording branch.
        m_clock->set(header.clockReady);
        noteTreeFiles();
        if (ScriptRandom().state() != header.seedReady) {
            diverge(0, "the random numbers start otherwise than when the run was recorded");
        }
        // The answers the recorded run still waited for (the replay's player announces the
        // others when it starts).
        for (std::size_t dialog = 0; dialog < 3; ++dialog) {
            for (std::int32_t i = 0; i < m_recording.pendingAnswers[dialog]; ++i) {
                Dialogs().expect(static_cast<TDialogKind>(dialog));
            }
        }
        std::vector<TInputEvent> events;
        // The frames' events, joined in frame order, form the script the player replays. Without a
        // replayInput, no player is built and no input is replayed.
        for (const TRecordedFrame& frame : m_recording.frames) events.insert(events.end(), frame.events.begin(), frame.events.end());
        if (m_seams.replayInput != nullptr) {
            m_player = std::make_unique<TInputPlayer>(TInputScript::FromEvents(std::move(events)), *m_seams.replayInput,
                                                      m_seams.pointer);
        }
    } else {
        header.kernelHash = kernelHash;
        header.page = page.empty() ? std::string() : RecordedPath(page);
        header.seedReady = ScriptRandom().state();
        header.clockReady = m_clock->freeze();
        // The header goes out before any frame. The start-up files noted next land in frame 0's
        // m_current.
        write(FormatHeader(header));
        noteTreeFiles();
    }
    // This is the baseline that passInput compares against to detect a newly loaded page.
    m_pageSeen = PageState().currentPageFile;
    if (m_live) m_live->settle();
}

void TReplaySession::passStart(std::int64_t pass) {
    m_pass = pass;
    m_inPass = true;
    if (m_mode == TReplayMode::Replay) {
        // The hash is taken before the pass runs, matching "the screen before it" in the
        // recording. A pass with no recorded picture is not checked.
        if (pass > 0 && pass % kPictureEvery == 0) {
            const auto recorded = m_recording.pictures.find(pass);
            if (recorded != m_recording.pictures.end() && recorded->second != picture()) {
                diverge(pass, "the screen differs from the recording's");
            }
        }
        // Passes beyond the recording keep the clock as it was.
        if (const TRecordedFrame* frame = recordedFrame(pass)) m_clock->set(frame->clock);
        return;
    }
    // Pass 0 closes nothing: m_current is already frame 0 from begin(). For example, at pass 60
    // frame 59 is closed, frame 60 opens, and in Record its picture line is written.
    if (pass > 0) {
        closeFrame();
        m_current = TRecordedFrame{};
        m_current.frame = pass;
        if (pass % kPictureEvery == 0 && m_out != nullptr) write(FormatPicture(pass, picture()));
    }
    // Frozen in every non-replay mode, because the ring's minute is measured on these clocks.
    m_current.clock = m_clock->freeze();
}

void TReplaySession::passInput(std::int64_t pass) {
    if (m_mode == TReplayMode::Replay) {
        if (m_player) m_player->playFrame(pass);
    } else if (m_live) {
        std::vector<TInputEvent> events = m_live->changes(pass);
        m_current.events.insert(m_current.events.end(), events.begin(), events.end());
    }
    // A page loaded in the pass before: its files.
    if (PageState().currentPageFile != m_pageSeen) {
        m_pageSeen = PageState().currentPageFile;
        noteTreeFiles();
    }
}

void TReplaySession::passEnd() {
    m_inPass = false;
    if (m_live) m_live->settle();
}

// Record closes the last pass, writes the final picture (keyed by passes), the pending answers and
// the end. A replay reports only its first finding, in order: divergence, the capsule's error
// reached, stopped early, matched.
int TReplaySession::finish(std::int64_t passes) {
    if (m_mode == TReplayMode::Record) {
        if (passes > 0) {
            closeFrame();
            write(FormatPicture(passes, picture()));
        }
        write(FormatPending(pendingAnswers()));
        write(FormatEnd(passes));
        // fclose flushes what is still buffered, so a failed write also shows up here as status 2.
        const bool ok = m_out != nullptr && std::fclose(m_out) == 0;
        m_out = nullptr;
        if (!ok) {
            PrintLine("the recording " + m_file + " could not be completed");
            return 2;
        }
        return 0;
    }
    if (m_mode == TReplayMode::Play) return 0;
    const std::int64_t end = m_recording.end;
    // The final picture is compared only when the replay ran exactly the recorded number of passes
    // and was not stopped.
    if (!stopped() && passes == end && passes > 0) {
        const auto recorded = m_recording.pictures.find(passes);
        if (recorded != m_recording.pictures.end() && recorded->second != picture()) {
            diverge(passes, "the screen differs from the recording's");
        }
    }
    // A capsule replay that ran to its end without reaching its error counts as a divergence at
    // the end frame.
    if (!stopped() && m_recording.error) {
        diverge(end, "the recorded error did not happen again (" + m_recording.error->text + ")");
    }
    if (m_diverged) {
        PrintLine(m_file + ": the replay diverged at " + SjisToUtf8(*m_diverged));
        return kStatusDiverged;
    }
    if (m_reachedError) {
        PrintLine(m_file + ": the replay reached the recorded error at frame " + std::to_string(m_recording.error->frame) +
                  ": " + SjisToUtf8(m_recording.error->text));
        return 0;
    }
    // For example, the window was closed before the end of the recording.
    if (passes < end) {
        PrintLine(m_file + ": the replay was stopped at frame " + std::to_string(passes) + " of " + std::to_string(end));
        return 0;
    }
    PrintLine(m_file + ": the replay matched its recording (" + std::to_string(end) + " frames)");
    return 0;
}

void TReplaySession::noteFile(const std::string& path, std::optional<std::uint64_t> hash) {
    TFileNote note{path, hash};
    if (m_mode == TReplayMode::Replay) {
        checkNote(note);
    } else {
        m_current.files.push_back(std::move(note));
    }
}

// Every file of the resource tree not hashed yet: the kernel's, the project's and the
// pages' sources, pictures and sounds.
void TReplaySession::noteTreeFiles() {
    TResource* root = Kernel().root();
    if (root == nullptr) return;
    TPageFileEnum files;
    root->ForEach(files);
    for (const std::string& file : files.Files()) {
        std::string path = RecordedPath(file);
        // Each path is hashed once per run; a repeat is skipped before reading. A read that fails
        // leaves no hash, which is noted as a missing file.
        if (!m_noted.insert(path).second) continue;
        TFileRead read = ReadFileLimited(HostPath(file), kDataFileLimit);
        std::optional<std::uint64_t> hash;
        if (read.status == TReadStatus::Ok) hash = ContentHash(read.bytes);
        noteFile(path, hash);
    }
}

void TReplaySession::checkNote(const TFileNote& note) {
    // Reads before the first pass (m_pass is -1) are compared with frame 0, where start-up's reads
    // were recorded.
    const std::int64_t frame = std::max<std::int64_t>(m_pass, 0);
    const TRecordedFrame* recorded = recordedFrame(frame);
    const TFileNote* match = nullptr;
    if (recorded != nullptr) {
        for (const TFileNote& candidate : recorded->files) {
            if (candidate.path == note.path) match = &candidate;
        }
    }
    // A file the recorded frame also read but under another path, or in another frame, counts as
    // unread here.
    if (match == nullptr) {
        diverge(frame, "the run read " + note.path + ", which the recorded run did not read here");
    } else if (match->hash != note.hash) {
        // The message depends on which side lacks a hash.
        if (!match->hash) diverge(frame, note.path + " exists now; it was missing when the run was recorded");
        else if (!note.hash) diverge(frame, note.path + " is missing; it was there when the run was recorded");
        else diverge(frame, note.path + " has changed since the run was recorded");
    }
}

void TReplaySession::diverge(std::int64_t frame, const std::string& why) {
    // Only the first reason is kept, for example "frame 120: the screen differs from the
    // recording's". Later calls change nothing.
    if (!m_diverged) m_diverged = "frame " + std::to_string(frame) + ": " + why;
}

// The pass recorded so far goes to the file and into the ring, which lets go of what is
// older than the capsule's reach.
void TReplaySession::closeFrame() {
    // Once the history passes kCapsuleHistoryBytes, it is dropped for good (the swap frees its
    // memory) and capsules fall back to the ring.
    const std::string line = FormatFrame(m_current);
    if (m_mode != TReplayMode::Replay && m_historyWhole) {
        m_history += line;
        if (m_history.size() > kCapsuleHistoryBytes) {
            m_historyWhole = false;
            std::string().swap(m_history);
        }
    }
    if (m_out != nullptr) {
        write(line);
        // A run that ends without finishing (a crash, a kill) leaves whole frames behind.
        if (m_current.frame % kPictureEvery == 0) std::fflush(m_out);
    }
    m_ring.push_back(std::move(m_current));
    m_current = TRecordedFrame{};
    // The newest frame is always kept. For example, with the newest clock at 61000 ms, frames
    // whose clock is below 1000 ms are dropped.
    while (m_ring.size() > kCapsuleFrames || (m_ring.size() > 1 && m_ring.back().clock - m_ring.front().clock > kCapsuleMs)) {
        m_ring.pop_front();
    }
}

void TReplaySession::onLog(std::string_view text, const TTraceList* trace, bool shown) {
    // Every line is kept, shown or not. Each is cut to kLogLineBytes, and only the last kLogLines
    // remain.
    m_log.emplace_back(text.substr(0, kLogLineBytes));
    if (m_log.size() > kLogLines) m_log.pop_front();
    // Only shown errors with a script stack count, and only after begin() created the clock.
    if (!shown || trace == nullptr || !m_clock) return;
    if (m_mode != TReplayMode::Replay) {
        // One error is often reported more than once as it unwinds: the first report of a
        // pass makes the capsule.
        if (m_capsulePass == m_pass) return;
        // A text that already made a capsule never makes another, and a run writes at most
        // kMaxCapsules.
        if (static_cast<int>(m_capsuleTexts.size()) < kMaxCapsules && m_capsuleTexts.emplace(text).second) {
            m_capsulePass = m_pass;
            writeCapsule(text, *trace);
        }
        return;
    }
    const std::optional<TRecordedError>& error = m_recording.error;
    // A replay compares only the recorded error's text. It counts once, and nothing more is
    // checked after the replay stops.
    if (!error || m_reachedError || stopped() || text != error->text) return;
    const std::int64_t frame = std::max<std::int64_t>(m_pass, 0);
    if (frame == error->frame) {
        m_reachedError = true;
    } else {
        diverge(frame, "the recorded error happened here, not at frame " + std::to_string(error->frame));
    }
}

// The ring, the pass so far, the error with its stack and the log's tail, as one file in
// the cache directory; its replay runs up to this error.
void TReplaySession::writeCapsule(std::string_view text, const TTraceList& trace) {
    TRecording capsule;
    capsule.header = m_recording.header;
    capsule.header.kind = TReplayKind::Capsule;
    // The whole run when it was kept, else the ring's last minute.
    std::string passes;
    if (m_historyWhole) {
        passes = m_history;
        if (m_pass >= 0) passes += FormatFrame(m_current);
    } else {
        capsule.frames.assign(m_ring.begin(), m_ring.end());
        if (m_pass >= 0) capsule.frames.push_back(m_current);
    }
    // With the whole history kept, frames stays empty and first is 0. From the ring, first is the
    // oldest kept frame, which makes the capsule unreplayable.
    capsule.header.first = capsule.frames.empty() ? 0 : capsule.frames.front().frame;
    // The error's pass is included. An error before the first pass gives end 0 and no frames.
    capsule.end = m_pass + 1;
    TRecordedError error;
    error.frame = std::max<std::int64_t>(m_pass, 0);
    error.text = text;
    for (int i = 0; i < trace.count(); ++i) error.stack.emplace_back(trace.entry(i).path, trace.entry(i).number);
    capsule.error = std::move(error);
    capsule.log.assign(m_log.begin(), m_log.end());
    capsule.pendingAnswers = pendingAnswers();

    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    // The count of capsule texts grows with each capsule, so names within one run differ even
    // within the same second.
    const std::string name = std::string("capsule-") + stamp + "-" + std::to_string(getpid()) + "-" +
                             std::to_string(m_capsuleTexts.size()) + ".varnorec";
    const std::filesystem::path file = HostPath(ResolvePath(name, CapsuleDirectory()));
    std::string written = FormatRecording(capsule);
    // Relies on FormatRecording's text beginning with exactly FormatHeader's text, so the
    // history's frame lines follow the header.
    written.insert(FormatHeader(capsule.header).size(), passes);
    if (!WriteFileBytes(file, written)) {
        PrintLine("the crash capsule could not be written to " + file.string());
        return;
    }
    if (capsule.header.first > 0) {
        PrintLine("the last minute before this error is kept in " + file.string() +
                  " (the run is longer, so it cannot be replayed from there)");
    } else {
        PrintLine("the run up to this error is kept in " + file.string() + "; --replay " + file.string() +
                  " runs it again");
    }
}

// A window's dialogs wait for the user: in the replay every opening waits for its
// recorded answer. Headless, the answers of the --input script not played yet.
std::array<std::int32_t, 3> TReplaySession::pendingAnswers() const {
    // A windowed run reports one pending answer per dialog kind, so each dialog opened at the end
    // waits in the replay. A headless run reports announced minus played, never below 0.
    if (m_live) return {1, 1, 1};
    std::array<std::int32_t, 3> pending{};
    for (std::size_t i = 0; i < 3; ++i) pending[i] = std::max(0, m_announced[i] - m_answered[i]);
    return pending;
}

void TReplaySession::write(const std::string& text) {
    if (m_out != nullptr) std::fwrite(text.data(), 1, text.size(), m_out);
}

// Without a pictureHash seam every picture is 0, and the checks compare 0 with the recorded
// hashes.
std::uint64_t TReplaySession::picture() { return m_seams.pictureHash ? m_seams.pictureHash() : 0; }

const TRecordedFrame* TReplaySession::recordedFrame(std::int64_t frame) const {
    // Frames are indexed from header.first. A frame before it or past the last kept one gives
    // null.
    const std::int64_t index = frame - m_recording.header.first;
    if (index < 0 || index >= static_cast<std::int64_t>(m_recording.frames.size())) return nullptr;
    return &m_recording.frames[static_cast<std::size_t>(index)];
}

}  // namespace varno
