// The sound layer's entry points for the program: installing the output, the timer, the end of the run.
#pragma once

#include "runtime/host/SoundFeed.h"
#include "sound/SoundManager.h"

namespace varno {

// Installs the sound of the current kernel context (after boot has made the context):
// a headless device (on options.clock, recording to options.wavFile when given) or the
// SDL audio device, the tone table, the MIDI player (device output only). Returns the
// feed to put into THost::sound; it lives as long as the context.
ISoundFeed& InstallSoundLayer(const TSoundOptions& options);

// Start-up's "start the sequencer": opens the output.
void StartSequencer();

// The sequencer's timer: call on every idle pass with the clock's time; it fills the
// ring once per timer period (50 ms, or 10 ms with the low-latency setting).
void SoundTimerTick(double nowMs);

// Keeps music playing through long operations: call before every log line.
void FeedSound();

// The end of the run (closing the main window): tells the MIDI player to quit, closes
// the device and completes the WAV file of --wav.
void ShutdownSoundLayer();

}  // namespace varno
