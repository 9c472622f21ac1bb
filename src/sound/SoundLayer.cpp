// The sound layer's entry points.
#include "sound/SoundLayer.h"

namespace varno {

// Installs into the context's manager and returns that same manager as the feed.
ISoundFeed& InstallSoundLayer(const TSoundOptions& options) {
    TSoundManager& sound = SoundManager();
    sound.install(options);
    return sound;
}

// These go to the sequencer of the context's current manager, which install replaces.
void StartSequencer() { SoundManager().sequencer().Start(); }

void SoundTimerTick(double nowMs) { SoundManager().sequencer().Tick(nowMs); }

void FeedSound() { SoundManager().sequencer().Fill(); }

void ShutdownSoundLayer() { SoundManager().shutdown(); }

}  // namespace varno
