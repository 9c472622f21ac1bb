// The command-line modes: the game run, and the modes that do one piece of work and exit.
#pragma once

#include <functional>
#include <string>

#include "app/CommandLine.h"
#include "base/MessageBox.h"

namespace varno {

// --check FILE: compiles FILE against the kernel (only its syntax when there is no kernel)
// and prints FILE:LINE:COL: message for the first error. Exit status 0, 1 after an
// error, 2 when the file cannot be read or the kernel does not start.
int RunCheck(const std::string& file, const TCommandLine& line);

// --list FILE: compiles FILE against the kernel and prints the code listing of every
// block of its class; exit status as for --check.
int RunList(const std::string& file, const TCommandLine& line);

// --script FILE: boots the kernel (in --root or next to the program), compiles FILE as a
// class named after it (extending classes.lang.Object unless it says otherwise) and runs
// its class code until it halts. Exit status 0; 1 after a compile or run-time error,
// printed as FILE:LINE:COL: message; 2 when the file cannot be read or the kernel does
// not start.
int RunScript(const std::string& file, const TCommandLine& line);

// The exit status of a run that used up its --frames before its script ended.
constexpr int kStatusFramesUsed = 3;

// The default mode: boots the kernel (in --root or next to the program), composes the
// host and runs the frame loop in the window (headless with --headless, or when no window
// can be opened). With --frames N it ends after N frame periods, on a stepped clock so
// that the run repeats exactly; without, it runs in real time until the window is closed
// or SIGINT or SIGTERM. --screenshot writes the last frame shown. Until pages open there
// is no root process, so the loop idles on a white screen. Exit status 0; 2 when the
// kernel does not start.
int RunGame(const TCommandLine& line);

// What a run does once its window shows white (the first paint starts the system): boot
// the kernel and give the root process (null: none). Returns 0 to go on, or the exit
// status the run ends with (its reason already printed).
class TProcess;
class TReplaySession;
struct TRunStart {
    std::function<int(TProcess*& root)> start;
    // Asked after every pass: false ends the run. Empty: never.
    std::function<bool()> keepGoing;
    // Where message boxes go during the run; null: the host's (the window's dialog, or
    // standard error headless).
    IMessageBox* messages = nullptr;
    // The recording or replay of the run (not owned); null: the run keeps only the crash
    // capsule's last minute.
    TReplaySession* replay = nullptr;
};

// Opens the window (headless with --headless, or when none can be opened), shows it
// white, calls run.start and then the frame loop, until the run ends as RunGame's does or
// run.keepGoing answers false. Returns start's non-zero status, 0, kStatusFramesUsed when
// --frames ran out while keepGoing still answered true, or 2 when the host failed.
int RunFrames(const TCommandLine& line, const TRunStart& run);

}  // namespace varno
