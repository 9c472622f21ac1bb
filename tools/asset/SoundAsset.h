// The sound commands of varno-asset: compiling text songs, converting and describing WAV, song and MIDI files.
#pragma once

#include <string>
#include <vector>

namespace varno {

// args are the command and its operands, without the program's name:
//   song IN.mml OUT.rsk           compile a text song (errors as IN.mml:LINE:COL: message)
//   convert IN.wav OUT.raw        the 8-bit unsigned 44100 Hz mono samples the host plays
//   render IN.rsk OUT.wav [SECONDS]  play a song offline (default: until it ends, at most 600 s)
//   info FILE.wav|FILE.rsk|FILE.mid  what the host reads from the file
// Returns the exit status: 0, 1 for a file that cannot be read or written, 2 for a usage
// mistake.
int RunSoundAssetCommand(const std::vector<std::string>& args);

}  // namespace varno
