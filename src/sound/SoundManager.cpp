// The sound of one run: installing the output, effect handles, music, the sound switch.
#include "sound/SoundManager.h"

#include <algorithm>
#include <system_error>

#include "base/Path.h"
#include "runtime/CaseFold.h"
#include "runtime/Log.h"
#include "sound/device/sdl2/SdlAudioDevice.h"

namespace varno {
namespace {

// The extension of a file name in lower case, with its dot ("" when there is none).
std::string LowerExtension(std::string_view name) {
    const std::size_t dot = name.find_last_of('.');
    const std::size_t slash = name.find_last_of("\\/");
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return "";
    std::string ext(name.substr(dot));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

bool IsFile(const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::is_regular_file(file, error);
}

// A standard MIDI file begins with its header chunk.
bool LooksLikeMidi(const std::filesystem::path& file) {
    const std::optional<std::string> bytes = ReadFileBytes(file);
    return bytes && bytes->size() >= 14 && bytes->compare(0, 4, "MThd") == 0;
}

}  // namespace

TLatencySettings LatencySettings(TSoundLatency latency) {
    if (latency == TSoundLatency::Low) return {1764, 441, 0, 256, 10};  // 40 ms ahead
    return {20000, 1000, 2000, 1024, 50};
}

TSoundManager::TSoundManager() : m_calibration(nullptr) {
    auto device = std::make_unique<THeadlessAudioDevice>();
    m_headless = device.get();
    makeSequencer(std::move(device));
}

TSoundManager::~TSoundManager() { shutdown(); }

void TSoundManager::makeSequencer(std::unique_ptr<IAudioDevice> device) {
    m_handles.clear();
    m_calibration.setSequencer(nullptr);
    m_sequencer.reset();  // closes the old device before it goes
    m_device = std::move(device);
    m_sequencer = std::make_unique<TRaskel>(*m_device);
    m_calibration.setSequencer(m_sequencer.get());
}

void TSoundManager::install(const TSoundOptions& options) {
    m_options = options;
    const TLatencySettings latency = LatencySettings(options.latency);
    std::unique_ptr<IAudioDevice> device;
    m_headless = nullptr;
    if (options.output == TSoundOutput::Device) {
        device = std::make_unique<TSdlAudioDevice>(latency.deviceBuffer);
    } else {
        auto headless = std::make_unique<THeadlessAudioDevice>(options.clock);
        m_headless = headless.get();
        device = std::move(headless);
    }
    makeSequencer(std::move(device));
    m_recorder.reset();
    if (m_headless != nullptr && !options.wavFile.empty()) {
        m_recorder = std::make_unique<TWavWriter>(options.wavFile);
        if (m_recorder->ok()) {
            m_headless->setRecorder(m_recorder.get());
        } else {
            Log("Sound: cannot write " + options.wavFile.string());
        }
    }

    TRaskel& seq = *m_sequencer;
    seq.synth().setProgramDirectory(options.programDir);
    seq.setInterval(latency.timerMs);
    seq.setBufferSize(44100);
    seq.setDelay(latency.effectDelay);
    seq.SetLeadLimit(latency.leadLimit);
    seq.synth().setLatencyOffset(latency.latencyOffset);
    // The tone table of the program directory, else the kernel's.
    if (!seq.LoadToneTable(resolve("tones.wdt"))) {
        seq.LoadToneTable(options.kernelDir.empty() ? resolve("Kernel\\tones.wdt") : HostPath("tones.wdt", options.kernelDir));
    }
    // As the main window does at start-up: Play installs the timer's fill and opens the
    // device once; Enable(false) closes it until sound is needed.
    seq.Play();
    reportDeviceError();
    seq.Enable(false);

    m_midi.setCommandFile(options.midiCommandFile.empty() ? resolve("Kernel\\sig") : options.midiCommandFile);
    if (!options.midiPlayer.empty() && options.output == TSoundOutput::Device) {
        if (!m_midi.startPlayer(options.midiPlayer)) Log("Sound: cannot start the MIDI player " + options.midiPlayer.string());
    }
}

void TSoundManager::shutdown() {
    // Closing the main window tells the player to quit (quitPlayer sends it to a player
    // of this run; a player started by other means may still be reading the file).
    if (m_midiUsed && !m_midi.playerRunning()) m_midi.send('X');
    m_midi.quitPlayer();
    if (m_sequencer) m_sequencer->Enable(false);
    if (m_headless != nullptr) m_headless->setRecorder(nullptr);
    if (m_recorder) m_recorder->finish();
}

// One log line the first time the device fails; the game runs on without sound.
void TSoundManager::reportDeviceError() {
    TRaskel& seq = *m_sequencer;
    if (!seq.DeviceError() || m_reportedDeviceError) return;
    m_reportedDeviceError = true;
    std::string why = seq.synth().deviceMessage();
    Log("Sound is off: no audio device (" + seq.synth().errorText() + (why.empty() ? "" : ": " + why) + ")");
}

std::filesystem::path TSoundManager::resolve(std::string_view fileName) const {
    return HostPath(fileName, m_options.programDir);
}

void TSoundManager::stop() { stopMusic(); }

namespace {

// What tells one state of a sound file from another: its path, size and modification time.
std::string EffectFileKey(const std::filesystem::path& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    const auto time = std::filesystem::last_write_time(file, error);
    return file.string() + '\n' + std::to_string(size) + '\n' + std::to_string(time.time_since_epoch().count());
}

}  // namespace

// A file that is already loaded and unchanged on disk gets a new handle to the same samples:
// games that create their sound effects each time a page or an object starts would otherwise
// keep a decoded copy per start.
std::int32_t TSoundManager::loadEffect(std::string_view fileName) {
    const std::filesystem::path file = resolve(fileName);
    if (!IsFile(file)) return 0;
    const std::string key = EffectFileKey(file);
    const TWavLoader* sound = nullptr;
    if (const auto known = m_byFile.find(key); known != m_byFile.end()) {
        sound = known->second;
    } else {
        sound = m_sequencer->LoadEffect(file);
        if (sound == nullptr) {
            Log("Sound: " + std::string(fileName) + ": " + m_sequencer->loadMessage());
            return 0;
        }
        m_byFile[key] = sound;
        m_shared[sound].key = key;
    }
    ++m_shared[sound].users;
    std::int32_t handle = 0;
    do {  // after a wrap-around, skip handles still in use
        handle = m_nextHandle++;
        if (m_nextHandle <= 0) m_nextHandle = 1;
    } while (m_handles.contains(handle));
    m_handles[handle] = sound;
    return handle;
}

void TSoundManager::playEffect(std::int32_t handle, bool loop, std::int32_t volume) {
    if (handle == 0 || !m_enabled) return;
    const auto it = m_handles.find(handle);
    if (it == m_handles.end()) return;
    m_sequencer->PlayEffectSound(it->second, volume, loop);
    reportDeviceError();
}

// Freeing always closes the device (every sound stops); the samples go with the last handle.
void TSoundManager::freeEffect(std::int32_t handle) {
    if (handle == 0) return;
    const auto it = m_handles.find(handle);
    if (it == m_handles.end()) return;
    const TWavLoader* sound = it->second;
    m_handles.erase(it);
    const auto shared = m_shared.find(sound);
    if (--shared->second.users > 0) {
        m_sequencer->FreeEffect(nullptr);
        return;
    }
    m_byFile.erase(shared->second.key);
    m_shared.erase(shared);
    m_sequencer->FreeEffect(sound);
}

void TSoundManager::playMusic(std::string_view fileName, std::optional<bool> repeat) {
    if (!m_enabled) return;
    if (repeat) m_repeat = *repeat;
    const std::filesystem::path file = resolve(fileName);
    if (!IsFile(file)) return;
    const std::string ext = LowerExtension(fileName);
    if (ext == ".rsk") {
        m_sequencer->LoadSong(file);
        m_sequencer->Play();
        reportDeviceError();
        m_mode = TMusicMode::Song;
    } else if (ext == ".mid" || ext == ".midi") {
        if (!LooksLikeMidi(file)) Log("Sound: " + std::string(fileName) + " is not a MIDI file the player can read");
        m_mode = TMusicMode::Midi;
        m_midiUsed = true;
        m_midi.send(m_repeat ? 'R' : 'P', std::filesystem::absolute(file).string());
    }
}

void TSoundManager::startMusic() {
    m_sequencer->Start();
    reportDeviceError();
    m_mode = TMusicMode::Song;
}

void TSoundManager::stopMusic() {
    m_sequencer->Stop();
    if (m_mode == TMusicMode::Midi) m_midi.send('S');
    m_mode = TMusicMode::None;
}

void TSoundManager::setSoundEnabled(bool on) {
    if (on) {
        m_enabled = true;
        return;
    }
    m_enabled = false;
    stopMusic();
}

TSoundManager& SoundManager() { return Kernel().part<TSoundManager>(); }

}  // namespace varno
