// The sound layer of a game run, installed and shut down.
#include "app/SoundRun.h"

#include "base/Path.h"
#include "resources/SystemPath.h"
#include "sound/SoundLayer.h"
#include "startup/Directories.h"
#include "startup/Settings.h"

namespace varno {

TSoundRun::TSoundRun(const TCommandLine& line, THost& host, TSdlWindow* window) {
    TSoundOptions options;
    options.output = window != nullptr ? TSoundOutput::Device : TSoundOutput::Headless;
    options.latency = Settings().GetSetting("soundLatency") == "low" ? TSoundLatency::Low : TSoundLatency::Default;
    options.clock = host.clock;
    if (line.wav) options.wavFile = *line.wav;
    // Relative sound names are the project's: an installed copy's is the user's.
    options.programDir = HostPath(ProjectRootDirectory());
    options.kernelDir = HostPath("Kernel", RunDirectories().programDir);
    if (RunDirectories().layout == TDirLayout::UserDirs) options.midiCommandFile = RunDirectories().cacheDir / "sig";
    options.midiPlayer = ExecutableDir() / "varno-midi";
    host.sound = &InstallSoundLayer(options);
    StartSequencer();
    if (window != nullptr) window->menuActions().sound = [](bool on) { SoundManager().setSoundEnabled(on); };
}

TSoundRun::~TSoundRun() { ShutdownSoundLayer(); }

}  // namespace varno
