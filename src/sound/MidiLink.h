// TMidiLink: the link to the external MIDI player: its process and the command file it watches.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>

namespace varno {

// Each command rewrites the command file whole: two lines, the command letter and its
// argument (an empty line when there is none). "P" plays a file once, "R" repeats it,
// "S" stops and "X" makes the player quit. The file is replaced through a rename, so the
// player never reads half a command and sees every command as a new file even when the
// text repeats. Errors while writing are ignored: the command is then lost.
class TMidiLink {
public:
    TMidiLink() = default;
    ~TMidiLink();
    TMidiLink(const TMidiLink&) = delete;
    TMidiLink& operator=(const TMidiLink&) = delete;

    // The command file (a host path); empty: commands go nowhere.
    void setCommandFile(std::filesystem::path file) { m_commandFile = std::move(file); }
    const std::filesystem::path& commandFile() const { return m_commandFile; }

    // Starts the player program with the command file and this process's id (the player
    // ends when this process does). False when it cannot be started (reported by the
    // caller); nothing when a player runs already.
    bool startPlayer(const std::filesystem::path& program);
    bool playerRunning() const { return m_player > 0; }

    void send(char command, std::string_view argument = {});
    // Sends "X" and waits a short while for the player to end, then makes sure it does.
    void quitPlayer();

private:
    std::filesystem::path m_commandFile;
    pid_t m_player = 0;
};

// The text of one command file.
std::string MidiCommandText(char command, std::string_view argument);

}  // namespace varno
