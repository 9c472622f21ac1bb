// The host's command line: the page or FULLSCREEN argument and the options of our own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace varno {

struct TCommandLine {
    std::optional<std::string> page;  // a page file to open
    bool fullScreen = false;          // the argument FULLSCREEN
    bool help = false;
    bool headless = false;
    bool verbose = false;
    std::optional<int> frames;        // end after this many frames
    std::optional<std::string> screenshot;
    std::optional<std::string> wav;   // headless: every sample the synthesizer rendered
    std::optional<std::string> root;  // the program directory
    std::optional<std::string> scriptFile;
    std::optional<std::string> checkFile;
    std::optional<std::string> listFile;
    std::optional<std::int64_t> stackSize;
    std::optional<std::string> inputScript;  // headless: keys and mouse events played frame by frame
    std::vector<std::string> breakpoints;    // FILE:LINE, each a pause at a source line
    std::optional<std::string> profileFile;  // the script profiler's report, written at the end
    std::optional<std::string> recordFile;   // everything that enters the game, frame by frame
    std::optional<std::string> replayFile;   // a recording or crash capsule fed back
};

// Parses argv; throws EVarno with a message naming the offending argument.
TCommandLine ParseCommandLine(int argc, const char* const* argv);

// The text of --help.
std::string UsageText();

}  // namespace varno
