// The FluidSynth adapter of varno-midi.
#include "MidiPlayer.h"

#include <fluidsynth.h>

#include <cstdio>

namespace varno {

TMidiPlayer::TMidiPlayer(const std::string& soundFont, const std::string& outputFile) {
    m_settings = new_fluid_settings();
    // With a file name, FluidSynth's file driver writes raw samples to it instead of sending them
    // to the sound card.
    if (!outputFile.empty()) {
        fluid_settings_setstr(m_settings, "audio.driver", "file");
        fluid_settings_setstr(m_settings, "audio.file.name", outputFile.c_str());
        fluid_settings_setstr(m_settings, "audio.file.type", "raw");
    }
    m_synth = new_fluid_synth(m_settings);
    // Returning here, or after a failed font load, leaves m_driver null so ok() is false; the
    // destructor checks each pointer.
    if (m_synth == nullptr) {
        std::fprintf(stderr, "varno-midi: the synthesizer cannot be made\n");
        return;
    }
    if (fluid_synth_sfload(m_synth, soundFont.c_str(), 1) == FLUID_FAILED) {
        std::fprintf(stderr, "varno-midi: cannot load the sound font %s\n", soundFont.c_str());
        return;
    }
    m_driver = new_fluid_audio_driver(m_settings, m_synth);
    if (m_driver == nullptr) std::fprintf(stderr, "varno-midi: no audio output; MIDI music is off\n");
}

TMidiPlayer::~TMidiPlayer() {
    // stop() first joins and frees the file player, which uses the synth; the rest are freed in
    // reverse order of creation.
    stop();
    if (m_driver != nullptr) delete_fluid_audio_driver(m_driver);
    if (m_synth != nullptr) delete_fluid_synth(m_synth);
    if (m_settings != nullptr) delete_fluid_settings(m_settings);
}

bool TMidiPlayer::play(const std::string& file, bool repeat) {
    // Stopping first keeps at most one file player; a play that fails has therefore already
    // silenced what was playing.
    stop();
    if (m_synth == nullptr) return false;
    if (!fluid_is_midifile(file.c_str())) {
        std::fprintf(stderr, "varno-midi: cannot read %s: not a MIDI file\n", file.c_str());
        return false;
    }
    m_player = new_fluid_player(m_synth);
    if (m_player == nullptr || fluid_player_add(m_player, file.c_str()) != FLUID_OK) {
        std::fprintf(stderr, "varno-midi: cannot read %s\n", file.c_str());
        stop();
        return false;
    }
    // In FluidSynth a loop count of -1 repeats forever, and 1 plays once.
    fluid_player_set_loop(m_player, repeat ? -1 : 1);
    fluid_player_play(m_player);
    return true;
}

void TMidiPlayer::stop() {
    if (m_player != nullptr) {
        fluid_player_stop(m_player);
        // Waits for the player's thread to end before the player is freed.
        fluid_player_join(m_player);
        delete_fluid_player(m_player);
        m_player = nullptr;
    }
    // Channel -1 means every channel, cutting off notes still sounding.
    if (m_synth != nullptr) fluid_synth_all_sounds_off(m_synth, -1);
}

bool TMidiPlayer::playing() const {
    return m_player != nullptr && fluid_player_get_status(m_player) == FLUID_PLAYER_PLAYING;
}

}  // namespace varno
