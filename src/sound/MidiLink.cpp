// Starting the MIDI player and writing its command file.
#include "sound/MidiLink.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/Path.h"

extern char** environ;

namespace varno {

// Each part ends with a newline, so a command without an argument, such as 'S', gives "S\n\n".
std::string MidiCommandText(char command, std::string_view argument) {
    std::string text(1, command);
    text += '\n';
    text += argument;
    text += '\n';
    return text;
}

TMidiLink::~TMidiLink() { quitPlayer(); }

bool TMidiLink::startPlayer(const std::filesystem::path& program) {
    // A running player is kept and no second one is spawned; without a command file there is
    // nothing for a player to watch, so none is started.
    if (m_player > 0) return true;
    if (m_commandFile.empty()) return false;
    const std::string programText = program.string();
    const std::string commands = m_commandFile.string();
    const std::string parent = std::to_string(getpid());
    // The argv pointers point into local strings that outlive the posix_spawn call, and the list
    // ends with nullptr as exec requires.
    std::vector<char*> argv = {const_cast<char*>(programText.c_str()), const_cast<char*>("--commands"),
                               const_cast<char*>(commands.c_str()), const_cast<char*>("--parent"),
                               const_cast<char*>(parent.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, programText.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
    m_player = pid;
    return true;
}

void TMidiLink::send(char command, std::string_view argument) {
    if (m_commandFile.empty()) return;
    WriteFileBytes(m_commandFile, MidiCommandText(command, argument));
}

void TMidiLink::quitPlayer() {
    if (m_player <= 0) return;
    send('X');
    using namespace std::chrono_literals;
    // The player gets up to 40 polls of 25 ms, about one second, to exit on its own before
    // SIGTERM; the final blocking waitpid reaps it.
    for (int i = 0; i < 40; ++i) {
        if (waitpid(m_player, nullptr, WNOHANG) == m_player) {
            m_player = 0;
            return;
        }
        std::this_thread::sleep_for(25ms);
    }
    kill(m_player, SIGTERM);
    waitpid(m_player, nullptr, 0);
    m_player = 0;
}

}  // namespace varno
