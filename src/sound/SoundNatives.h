// The natives of the kernel's sound classes: SoundEffect, BGM and MediaPlayer.
#pragma once

namespace varno {

class TNativeRegistry;

void RegisterSoundNatives(TNativeRegistry& natives);

}  // namespace varno
