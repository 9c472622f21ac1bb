// TSoundManager: the sound of one run: the device, the sequencer, effect handles, the music mode and the sound switch.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/Clock.h"
#include "runtime/Kernel.h"
#include "runtime/host/SoundFeed.h"
#include "sound/Calibration.h"
#include "sound/MidiLink.h"
#include "sound/Raskel.h"
#include "sound/WavWriter.h"
#include "sound/device/headless/HeadlessAudioDevice.h"

namespace varno {

enum class TMusicMode { None, Song, Midi };
enum class TSoundOutput { Headless, Device };
enum class TSoundLatency { Default, Low };

// How the program wants its sound (see InstallSoundLayer in SoundLayer.h).
struct TSoundOptions {
    TSoundOutput output = TSoundOutput::Headless;
    TSoundLatency latency = TSoundLatency::Default;
    // Headless: the play position follows this clock (null: it moves only when a test
    // advances it). Not owned.
    IClock* clock = nullptr;
    // Headless: every sample played goes to this WAV file (empty: none).
    std::filesystem::path wavFile;
    // The program directory (a host path): relative sound file names, "tones.wdt" and the
    // MIDI command file "Kernel/sig" are found there. Empty: the current directory.
    std::filesystem::path programDir;
    // The kernel's directory, where "tones.wdt" is found when programDir has none
    // (empty: programDir/Kernel).
    std::filesystem::path kernelDir;
    // The MIDI command file (empty: "Kernel/sig" under programDir). An installed copy
    // keeps it in the user's cache directory.
    std::filesystem::path midiCommandFile;
    // The MIDI player program to start (empty: none; headless runs start none).
    std::filesystem::path midiPlayer;
};

// The settings that differ between the default output and the low-latency one.
struct TLatencySettings {
    std::int32_t leadLimit;     // samples written ahead of the play position
    std::int32_t effectDelay;   // where a new effect starts, ahead of the play position
    std::int32_t latencyOffset; // added to the reported play position
    std::uint16_t deviceBuffer; // samples per device callback
    double timerMs;             // the sequencer's timer period
};
TLatencySettings LatencySettings(TSoundLatency latency);

// The kernel context's part. Made on first use with a headless device whose play
// position never moves (so natives called without an installed layer do no harm);
// InstallSoundLayer replaces the device and the sequencer.
class TSoundManager final : public TKernelPart, public ISoundFeed {
public:
    TSoundManager();
    ~TSoundManager() override;

    // Replaces device and sequencer as options say, and brings the sequencer up as the
    // main window does: buffer 44100, effect delay, the tone table, Play and Enable(false).
    void install(const TSoundOptions& options);
    // Sends "X" to the MIDI player, closes the device and completes the WAV file.
    void shutdown();

    TRaskel& sequencer() { return *m_sequencer; }
    // The headless device, or null when the output is a real device.
    THeadlessAudioDevice* headlessDevice() { return m_headless; }
    TMidiLink& midi() { return m_midi; }
    TSoundCalibration& calibration() { return m_calibration; }
    const TSoundOptions& options() const { return m_options; }

    // ISoundFeed: the frame loop's feed, and stop (the sound switch turned off, the end).
    void feed() override { m_sequencer->Fill(); }
    void stop() override;

    // The natives' operations (SoundNatives.cpp converts the arguments).
    std::int32_t loadEffect(std::string_view fileName);
    void playEffect(std::int32_t handle, bool loop, std::int32_t volume);
    void freeEffect(std::int32_t handle);
    void playMusic(std::string_view fileName, std::optional<bool> repeat);
    void startMusic();
    void stopMusic();

    // The sound switch of the Options menu.
    bool soundEnabled() const { return m_enabled; }
    void setSoundEnabled(bool on);
    TMusicMode musicMode() const { return m_mode; }
    bool midiRepeat() const { return m_repeat; }

    // A system file name as a host path: relative names from the program directory.
    std::filesystem::path resolve(std::string_view fileName) const;

private:
    void makeSequencer(std::unique_ptr<IAudioDevice> device);
    void reportDeviceError();

    TSoundOptions m_options;
    TSteadyClock m_ownClock;
    std::unique_ptr<TWavWriter> m_recorder;
    std::unique_ptr<IAudioDevice> m_device;
    THeadlessAudioDevice* m_headless = nullptr;
    std::unique_ptr<TRaskel> m_sequencer;
    TMidiLink m_midi;
    TSoundCalibration m_calibration;
    std::map<std::int32_t, const TWavLoader*> m_handles;
    // One decoded copy per sound file (keyed by path, size and modification time) with the
    // number of handles that use it.
    struct TSharedEffect {
        std::string key;
        std::int32_t users = 0;
    };
    std::map<const TWavLoader*, TSharedEffect> m_shared;
    std::map<std::string, const TWavLoader*> m_byFile;
    std::int32_t m_nextHandle = 1;
    bool m_enabled = true;
    TMusicMode m_mode = TMusicMode::None;
    bool m_repeat = false;
    bool m_reportedDeviceError = false;
    bool m_midiUsed = false;  // a MIDI command was sent this run
};

// The context's sound.
TSoundManager& SoundManager();

}  // namespace varno
