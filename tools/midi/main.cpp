// varno-midi: watches the host's command file and plays, repeats, stops or quits; ends with the host.
//
//   varno-midi --commands FILE [--parent PID] [--soundfont FILE.sf2] [--file-driver OUT.raw]
//
// The command file holds two lines, a command letter and its argument: "P" plays a MIDI
// file once, "R" over and over, "S" stops, "X" quits. The host rewrites the file whole
// (through a rename) for every command; a command counts when the file changes. A command
// file present at start is old and ignored.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "MidiPlayer.h"

namespace {

volatile std::sig_atomic_t s_quit = 0;  // set by SIGTERM and SIGINT (a handler reaches only this)

extern "C" void onQuit(int) { s_quit = 1; }

// What tells one version of the command file from the next.
struct TFileStamp {
    bool exists = false;
    ino_t inode = 0;
    long long seconds = 0;
    long nanoseconds = 0;
    off_t size = 0;
    bool operator==(const TFileStamp&) const = default;
};

TFileStamp Stamp(const std::string& file) {
    struct stat st {};
    if (stat(file.c_str(), &st) != 0) return {};
    return {true, st.st_ino, static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec, st.st_size};
}

std::string Chomp(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
    return s;
}

int Usage() {
    std::fputs("usage: varno-midi --commands FILE [--parent PID] [--soundfont FILE.sf2] [--file-driver OUT.raw]\n", stderr);
    return 2;
}

std::string DefaultSoundFont() {
    for (const char* f : {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/default-GM.sf2"}) {
        if (access(f, R_OK) == 0) return f;
    }
    return "/usr/share/sounds/sf2/FluidR3_GM.sf2";
}

}  // namespace

int main(int argc, char** argv) {
    std::string commands;
    std::string soundFont = DefaultSoundFont();
    std::string output;
    pid_t parent = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return Usage();
        if (a == "--commands") commands = argv[++i];
        else if (a == "--parent") parent = static_cast<pid_t>(std::atol(argv[++i]));
        else if (a == "--soundfont") soundFont = argv[++i];
        else if (a == "--file-driver") output = argv[++i];
        else return Usage();
    }
    if (commands.empty()) return Usage();

    // End with the host, even when it is killed: the kernel signals us when the parent
    // dies, and the parent is checked on every pass in case it died before this line.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    struct sigaction action {};
    action.sa_handler = onQuit;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    if (parent > 0 && getppid() != parent) return 0;

    varno::TMidiPlayer player(soundFont, output);
    TFileStamp seen = Stamp(commands);
    using namespace std::chrono_literals;
    while (s_quit == 0) {
        std::this_thread::sleep_for(50ms);
        if (parent > 0 && getppid() != parent) break;
        const TFileStamp now = Stamp(commands);
        if (now == seen || !now.exists) continue;
        seen = now;
        std::ifstream in(commands);
        std::string command;
        std::string argument;
        std::getline(in, command);
        std::getline(in, argument);
        command = Chomp(command);
        argument = Chomp(argument);
        if (command == "P" || command == "R") {
            player.play(argument, command == "R");
        } else if (command == "S") {
            player.stop();
        } else if (command == "X") {
            break;
        } else if (!command.empty()) {
            std::fprintf(stderr, "varno-midi: unknown command \"%s\"\n", command.c_str());
        }
    }
    return 0;
}
