// Parsing of the host's command line.
#include "app/CommandLine.h"

#include <charconv>
#include <cstring>

#include "base/Error.h"

namespace varno {
namespace {

// Accepts only text that from_chars consumes completely. "12" gives 12, "12x" stops at x and
// fails, and "" or "+5" fail because from_chars takes no plus sign. "-3" parses but is rejected as
// negative, and a number too large for Int fails with result_out_of_range.
template <typename Int>
Int parseNumber(const std::string& option, const std::string& text) {
    Int value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < 0) {
        // The message names both the option and the exact text given, for example: --frames needs
        // a non-negative whole number, not "ten".
        throw EVarno(option + " needs a non-negative whole number, not \"" + text + "\"");
    }
    return value;
}

}  // namespace

std::string UsageText() {
    // Printed for --help. Each option it lists has a branch in ParseCommandLine below.
    return "usage: varno [options] [PAGE | FULLSCREEN]\n"
           "\n"
           "Starts the Varno host with the default project, or with PAGE (a page file).\n"
           "FULLSCREEN starts on the full screen. The kernel boots and the frame loop runs in\n"
           "the window until it is closed (or SIGINT or SIGTERM). The default project is Usr/\n"
           "next to the program; its main page opens first.\n"
           "\n"
           "options:\n"
           "  --help                 show this text and exit\n"
           "  --headless             no window, no sound device; message boxes print to standard error\n"
           "  --frames N             end after N frames have run, on a stepped clock (repeatable);\n"
           "                         without it the game runs in real time until interrupted\n"
           "  --screenshot FILE.png  write the last drawn frame to FILE.png\n"
           "  --wav FILE.wav         headless: write every sample the synthesizer rendered to FILE.wav\n"
           "  --root DIR             the program directory (holds Kernel/, Usr/, Temp/)\n"
           "  --script FILE.varno    compile one class against the kernel and run its class code; with\n"
           "                         a window, --frames or --screenshot it runs one slice per frame\n"
           "                         and draws (exit 3: still running when the frames ran out)\n"
           "  --check FILE.varno     compile only; errors as FILE:LINE:COL: message\n"
           "  --list FILE.varno      print the code listing of every block of the class\n"
           "  --stack-size BYTES     the default process stack size\n"
           "  --input FILE           headless: play the keys and mouse events of FILE, one line each,\n"
           "                         such as \"10 key 39 down\", \"60 mouse 120 80\", \"61 press left\"\n"
           "  --profile FILE         profile the scripts (instructions and time per class, per method,\n"
           "                         and by call path) and write the table to FILE at the end\n"
           "  --break FILE:LINE      pause at a source line (repeatable); headless the stack, the\n"
           "                         variables of every frame and the code there are printed and the\n"
           "                         run goes on\n"
           "  --record FILE          write everything that enters the game (keys, mouse, sticks,\n"
           "                         dialog answers, the clock, the files read) to FILE, frame by frame\n"
           "  --replay FILE          feed a recording or crash capsule back and check that the run\n"
           "                         goes the same way (exit 4 and the frame when it does not)\n"
           "  --verbose              system log lines to standard error\n";
}

// Reads argv from index 1, skipping the program name. Options can come in any order. --break is
// the only one that collects values; any other option given twice keeps its last value.
TCommandLine ParseCommandLine(int argc, const char* const* argv) {
    TCommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the argument after the option and advances i past it, so a value such as "--check"
        // after --root is never read as an option itself. When the option is the last argument,
        // "varno --root" fails with "--root needs a value".
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw EVarno(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            line.help = true;
        } else if (arg == "--headless") {
            line.headless = true;
        } else if (arg == "--verbose") {
            line.verbose = true;
        } else if (arg == "--frames") {
            line.frames = parseNumber<int>(arg, value());
        } else if (arg == "--screenshot") {
            line.screenshot = value();
        } else if (arg == "--wav") {
            line.wav = value();
        } else if (arg == "--root") {
            line.root = value();
        } else if (arg == "--script") {
            line.scriptFile = value();
        } else if (arg == "--check") {
            line.checkFile = value();
        } else if (arg == "--list") {
            line.listFile = value();
        } else if (arg == "--input") {
            line.inputScript = value();
        } else if (arg == "--profile") {
            line.profileFile = value();
        } else if (arg == "--break") {
            line.breakpoints.push_back(value());
        } else if (arg == "--record") {
            line.recordFile = value();
        } else if (arg == "--replay") {
            line.replayFile = value();
        } else if (arg == "--stack-size") {
            line.stackSize = parseNumber<std::int64_t>(arg, value());
        } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
            throw EVarno("unknown option " + arg + " (see --help)");
        } else if (arg == "FULLSCREEN") {
            line.fullScreen = true;
        } else if (!line.page) {
            line.page = arg;
        } else {
            throw EVarno("more than one page given: " + arg);
        }
    }
    // These conflicts are checked after the whole line is read, so they are caught whichever of
    // the two options comes first.
    if (line.recordFile && line.replayFile) throw EVarno("--record and --replay cannot be used together");
    if (line.inputScript && line.replayFile) throw EVarno("--input and --replay cannot be used together");
    return line;
}

}  // namespace varno
