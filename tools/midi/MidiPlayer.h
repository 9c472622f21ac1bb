// TMidiPlayer: plays MIDI files with FluidSynth and the General MIDI sound font.
#pragma once

#include <string>

struct _fluid_hashtable_t;
struct _fluid_synth_t;
struct _fluid_audio_driver_t;
struct _fluid_player_t;

namespace varno {

// One synthesizer and its audio output for the player's whole life; a file player is made
// for each file played. Errors are printed on standard error (the host's log) and leave
// the player silent, never stopped.
class TMidiPlayer {
public:
    // outputFile: render into this raw file (FluidSynth's file driver) instead of the
    // sound card (empty: the system's default driver).
    TMidiPlayer(const std::string& soundFont, const std::string& outputFile);
    ~TMidiPlayer();
    TMidiPlayer(const TMidiPlayer&) = delete;
    TMidiPlayer& operator=(const TMidiPlayer&) = delete;

    bool ok() const { return m_driver != nullptr; }
    // Plays file once or over and over; false (and a message) when it cannot be read.
    bool play(const std::string& file, bool repeat);
    void stop();
    bool playing() const;

private:
    _fluid_hashtable_t* m_settings = nullptr;
    _fluid_synth_t* m_synth = nullptr;
    _fluid_audio_driver_t* m_driver = nullptr;
    _fluid_player_t* m_player = nullptr;
};

}  // namespace varno
