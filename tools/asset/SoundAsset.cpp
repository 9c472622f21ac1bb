// The sound commands of varno-asset.
#include "SoundAsset.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "base/Path.h"
#include "sound/Raskel.h"
#include "sound/SongCompiler.h"
#include "sound/WavLoader.h"
#include "sound/WavWriter.h"
#include "sound/device/headless/HeadlessAudioDevice.h"

namespace varno {
namespace {

// Prints the usage on standard error and returns 2, the usage-mistake status, so each caller can
// return it as its own result.
int Usage() {
    std::fputs(
        "usage: varno-asset song IN.mml OUT.rsk\n"
        "       varno-asset convert IN.wav OUT.raw\n"
        "       varno-asset render IN.rsk OUT.wav [SECONDS]\n"
        "       varno-asset info FILE.wav|FILE.rsk|FILE.mid\n",
        stderr);
    return 2;
}

// Each character goes through unsigned char because std::tolower is undefined for negative values
// other than EOF, and a plain char above 127 can be negative.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The failed read is reported here, so callers only need to return 1 when the result is empty.
std::optional<std::string> Read(const std::string& file) {
    std::optional<std::string> bytes = ReadFileBytes(file);
    if (!bytes) std::fprintf(stderr, "varno-asset: cannot read %s\n", file.c_str());
    return bytes;
}

int CompileSongFile(const std::string& in, const std::string& out) {
    const std::optional<std::string> text = Read(in);
    if (!text) return 1;
    try {
        const std::vector<std::uint8_t> song = CompileSong(*text);
        if (!WriteFileBytes(out, {reinterpret_cast<const char*>(song.data()), song.size()})) {
            std::fprintf(stderr, "varno-asset: cannot write %s\n", out.c_str());
            return 1;
        }
        return 0;
    } catch (const ESongError& e) {
        // Only a colon is put after the input's name; the rest of the line is the exception's own
        // text.
        std::fprintf(stderr, "%s:%s\n", in.c_str(), e.what());
        return 1;
    }
}

int Convert(const std::string& in, const std::string& out) {
    const TWavLoader wav = TWavLoader::FromFile(in);
    // Both a file that cannot be opened and a WAV the loader refuses end the command before
    // anything is written.
    if (wav.fileError() || wav.formatError()) {
        std::fprintf(stderr, "varno-asset: %s: %s\n", in.c_str(), wav.message().c_str());
        return 1;
    }
    // The loader's samples are written byte for byte, with no header.
    if (!WriteFileBytes(out, {reinterpret_cast<const char*>(wav.data().data()), wav.data().size()})) {
        std::fprintf(stderr, "varno-asset: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

// Plays the song on a headless device, 20 ms per fill, until every voice has stopped or
// the time is up; returns the seconds played (or -1 when the song does not load).
double Play(const std::vector<std::uint8_t>& song, double limit, TWavWriter* recorder) {
    THeadlessAudioDevice device;
    device.setRecorder(recorder);
    TRaskel seq(device);
    seq.setBufferSize(44100);
    const int status = seq.LoadSongBytes(song);
    // A song reporting a newer format is still played; any other status that is not OK gives -1.
    if (status != kSoundOk && status != kSoundNewerFormat) return -1;
    seq.Play();
    std::int64_t played = 0;
    // At 44100 samples a second, a 600 s limit is 26,460,000 samples, reached after exactly 30,000
    // passes of 882 samples (20 ms).
    const auto limitSamples = static_cast<std::int64_t>(limit * 44100);
    std::int64_t quietSince = -1;
    while (played < limitSamples) {
        played += 882;
        device.setPlayed(played);
        seq.Fill();
        bool any = false;
        for (int v = 0; v < kVoiceCount; ++v) any = any || seq.synth().voice(v).state != TVoiceState::Stopped;
        // quietSince is set on the first pass with every voice stopped and never cleared, so the
        // loop ends 26 passes (22,932 samples) later; 25 passes make exactly 22,050, which is not
        // more than the bound.
        if (!any && quietSince < 0) quietSince = played;
        // A little after the last voice ends, so that its sound is in the recording.
        if (quietSince >= 0 && played - quietSince > 22050) break;
    }
    device.drain(seq.synth().fillEnd());
    // The length leaves out the half-second tail: it is when the last voice stopped, or, if none
    // did, all that was played, which for a 600 s limit is exactly 600.0 and so meets InfoSong's
    // >= 600 test.
    return static_cast<double>(quietSince >= 0 ? quietSince : played) / 44100;
}

int Render(const std::string& in, const std::string& out, double seconds) {
    const std::optional<std::string> bytes = Read(in);
    if (!bytes) return 1;
    // The writer is opened before the song is checked, so an output that cannot be written is
    // reported first.
    TWavWriter writer(out);
    if (!writer.ok()) {
        std::fprintf(stderr, "varno-asset: cannot write %s\n", out.c_str());
        return 1;
    }
    const std::vector<std::uint8_t> song(bytes->begin(), bytes->end());
    // Only a song that does not load gives a negative result; the limit comes from the command,
    // 600 s by default.
    if (Play(song, seconds, &writer) < 0) {
        std::fprintf(stderr, "varno-asset: %s is not a song this host can play\n", in.c_str());
        return 1;
    }
    return 0;
}

int InfoWav(const std::string& file) {
    const TWavLoader wav = TWavLoader::FromFile(file);
    // Only an unreadable file stops here; a file the loader opened but refused still gets its
    // chunk list printed.
    if (wav.fileError()) {
        std::fprintf(stderr, "varno-asset: %s: %s\n", file.c_str(), wav.message().c_str());
        return 1;
    }
    std::string chunks;
    // Names are joined by single spaces with none in front: chunks A and B print as "A B".
    for (const std::string& c : wav.chunks()) chunks += (chunks.empty() ? "" : " ") + c;
    std::printf("file: %s\nkind: WAV sound\nchunks: %s\n", file.c_str(), chunks.c_str());
    if (wav.formatError()) {
        std::printf("rejected: %s\n", wav.message().c_str());
        return 1;
    }
    // Format tag 3 is the WAV code for IEEE float; every other tag is printed as PCM.
    std::printf("format: %s, %d bits, %d channel(s), %u Hz, block %d\n", wav.formatTag() == 3 ? "float" : "PCM",
                wav.bitsPerSample(), wav.channels(), wav.sampleRate(), wav.blockAlign());
    std::printf("frames: %llu\n", static_cast<unsigned long long>(wav.frames()));
    // The duration counts each stored byte as one sample at 44100 Hz, so 22,050 bytes print as
    // 0.500 s.
    std::printf("as played: %zu samples of 8 bits at 44100 Hz mono (%.3f s)%s\n", wav.data().size(),
                static_cast<double>(wav.data().size()) / 44100, wav.noData() ? ", no data chunk" : "");
    return 0;
}

int InfoSong(const std::string& file) {
    const std::optional<std::string> bytes = Read(file);
    if (!bytes) return 1;
    const std::vector<std::uint8_t> song(bytes->begin(), bytes->end());
    std::printf("file: %s\nkind: song\n", file.c_str());
    // The header is a 4-byte format number, copied in the machine's byte order, and one byte with
    // the voice count, so fewer than 5 bytes cannot hold it.
    if (song.size() < 5) {
        std::printf("rejected: shorter than the song header\n");
        return 1;
    }
    std::int32_t format = 0;
    std::memcpy(&format, song.data(), 4);
    std::printf("format number: %d%s\nvoices: %d\n", format, format > 1200 ? " (newer than 1200: status 5)" : "", song[4]);
    std::size_t at = 5;
    // Tracks, each a 4-byte length and then that many bytes, are walked only when the count is 10;
    // otherwise the check after the loop rejects the file.
    for (int v = 0; v < 10 && song[4] == 10; ++v) {
        if (at + 4 > song.size()) {
            std::printf("rejected: the file ends before track %d\n", v);
            return 1;
        }
        std::int32_t length = 0;
        std::memcpy(&length, song.data() + at, 4);
        at += 4;
        // A zero or negative length is an empty track: nothing is printed and no bytes are
        // skipped.
        if (length <= 0) continue;
        // size - at cannot wrap, because the check above keeps at within the file.
        if (static_cast<std::size_t>(length) > song.size() - at) {
            std::printf("rejected: track %d claims %d bytes, more than the file has\n", v, length);
            return 1;
        }
        std::printf("track %d: %d bytes\n", v, length);
        at += static_cast<std::size_t>(length);
    }
    if (song[4] != 10) {
        std::printf("rejected: the voice count must be 10\n");
        return 1;
    }
    // Plays without recording; the 600 s cap stops a looping song from running forever.
    const double seconds = Play(song, 600, nullptr);
    if (seconds >= 600) std::printf("length: plays on (loops) past 600 s\n");
    else std::printf("length: %.2f s\n", seconds);
    return 0;
}

int InfoMidi(const std::string& file) {
    const std::optional<std::string> bytes = Read(file);
    if (!bytes) return 1;
    const std::string& b = *bytes;
    std::printf("file: %s\nkind: MIDI music (played by varno-midi)\n", file.c_str());
    // Reads two bytes big-endian, as MIDI stores them: 0x01 0xE0 gives 480.
    const auto u16 = [&](std::size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(b[at]) << 8 | static_cast<unsigned char>(b[at + 1])); };
    if (b.size() < 14 || b.compare(0, 4, "MThd") != 0) {
        std::printf("rejected: no MThd header: not a standard MIDI file\n");
        return 1;
    }
    // After the 4-byte tag and 4-byte length, bytes 8, 10 and 12 hold the format, the track count
    // and the division.
    const unsigned division = u16(12);
    std::printf("format: %u\ndeclared tracks: %u\n", u16(8), u16(10));
    if (division & 0x8000) std::printf("timing: SMPTE\n");
    else std::printf("timing: %u ticks per quarter note\n", division);
    std::size_t at = 14;
    unsigned tracks = 0;
    while (at + 8 <= b.size()) {
        // Each chunk is a 4-byte tag and a 4-byte big-endian length: length bytes 00 00 01 2C give
        // 300, so the next chunk starts 308 bytes on.
        const std::size_t size = static_cast<std::size_t>(u16(at + 4)) << 16 | u16(at + 6);
        // The tag is counted before its length is checked, so a cut-off last track still counts;
        // other chunk tags are skipped.
        if (b.compare(at, 4, "MTrk") == 0) ++tracks;
        // The subtraction cannot wrap, because the loop condition keeps at + 8 within the file.
        if (size > b.size() - at - 8) {
            std::printf("warning: a chunk runs past the end of the file\n");
            break;
        }
        at += 8 + size;
    }
    std::printf("track chunks: %u\n", tracks);
    return 0;
}

}  // namespace

int RunSoundAssetCommand(const std::vector<std::string>& args) {
    if (args.empty()) return Usage();
    const std::string& command = args[0];
    if (command == "song" && args.size() == 3) return CompileSongFile(args[1], args[2]);
    if (command == "convert" && args.size() == 3) return Convert(args[1], args[2]);
    if (command == "render" && (args.size() == 3 || args.size() == 4)) {
        // A SECONDS that is not a number parses as 0 and, like any value that is not positive,
        // counts as a usage mistake.
        const double seconds = args.size() == 4 ? std::atof(args[3].c_str()) : 600;
        if (seconds <= 0) return Usage();
        return Render(args[1], args[2], seconds);
    }
    if (command == "info" && args.size() == 2) {
        // The extension is lowercased, so names ending in .WAV or .Mid are accepted too.
        const std::string ext = Lower(std::filesystem::path(args[1]).extension().string());
        if (ext == ".wav") return InfoWav(args[1]);
        if (ext == ".rsk") return InfoSong(args[1]);
        if (ext == ".mid" || ext == ".midi") return InfoMidi(args[1]);
        std::fprintf(stderr, "varno-asset: info for sound takes .wav, .rsk or .mid files\n");
        return 2;
    }
    return Usage();
}

}  // namespace varno
