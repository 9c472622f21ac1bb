// varno-asset's command line: parsing the arguments and running info and decode.
#include "AssetTool.h"
#include "SoundAsset.h"

#include <bit>
#include <cctype>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <string>

#include "graphics/image/ImageFile.h"
#include "graphics/pattern/PatternCut.h"

namespace varno {
namespace {

// Pixels are written as raw 32-bit words. On a little-endian machine the low byte comes first in
// the file, so a word holding R in its low byte is written R, G, B, A. PrintPatterns reads key
// colours with the same byte order.
static_assert(std::endian::native == std::endian::little, "the .rgba dump writes the pixel words as R, G, B, A");

constexpr std::string_view kUsage =
    "usage: varno-asset info IMAGE|FILE.wav|FILE.rsk|FILE.mid\n"
    "       varno-asset decode IMAGE OUT.rgba\n"
    "       varno-asset convert IN.wav OUT.raw\n"
    "       varno-asset song IN.mml OUT.rsk\n"
    "       varno-asset render IN.rsk OUT.wav [SECONDS]\n"
    "\n"
    "  info     prints what the host reads from a file: a BMP or PNG picture's size, format\n"
    "           and the patterns it is cut into; a WAV, song or MIDI file's contents\n"
    "  decode   writes the decoded pixels to OUT.rgba: 8-bit R, G, B, A per pixel, top row\n"
    "           first, no header\n"
    "  convert  writes the 8-bit unsigned 44100 Hz mono samples the host plays from IN.wav\n"
    "  song     compiles a text song (see docs/sound.md) into the host's song format\n"
    "  render   plays a song offline into a WAV file\n"
    "\n"
    "Exit status: 0 done, 1 the file could not be read or written, 2 wrong usage.\n";

// The commands the sound layer answers: song, convert, render, and info of a sound file.
bool IsSoundCommand(std::span<const std::string_view> args) {
    // args must not be empty; RunAssetTool checks this first. song, convert and render go to the
    // sound layer whatever their argument count. info goes there only with one file whose
    // extension, lowercased, is a sound one, so "Tune.WAV" matches ".wav". Any other info falls
    // through to the image path.
    const std::string_view command = args[0];
    if (command == "song" || command == "convert" || command == "render") return true;
    if (command != "info" || args.size() != 2) return false;
    std::string extension = std::filesystem::path(args[1]).extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".wav" || extension == ".rsk" || extension == ".mid" || extension == ".midi";
}

// Writes the problem and the full usage text to err, and returns the usage-error status.
int Usage(std::ostream& err, std::string_view problem) {
    err << "varno-asset: " << problem << "\n" << kUsage;
    return kAssetUsageError;
}

int RunInfo(const std::string& path, std::ostream& out) {
    TImageInfo info;
    // A file that cannot be read throws EImageError, which RunAssetTool turns into a file error.
    const TImage image = ReadImageFile(path, &info);
    out << "file: " << path << "\n"
        << "size: " << image.width << "x" << image.height << "\n"
        << "format: " << info.format << "\n";
    PrintPatterns(image, out);
    return kAssetOk;
}

int RunDecode(const std::string& path, const std::string& outPath, std::ostream& err) {
    const TImage image = ReadImageFile(path);
    // Truncating means an old OUT file never keeps stale bytes past the new pixels.
    std::ofstream file(outPath, std::ios::binary | std::ios::trunc);
    if (file) {
        file.write(reinterpret_cast<const char*>(image.pixels.data()),
                   static_cast<std::streamsize>(image.pixels.size() * sizeof(std::uint32_t)));
        // Closing before the check makes a failed final flush show up in the stream state as well.
        file.close();
    }
    if (!file) {
        // A failed open or write leaves no partial output behind.
        std::remove(outPath.c_str());
        err << outPath << ": cannot write the file.\n";
        return kAssetFileError;
    }
    return kAssetOk;
}

}  // namespace

// Prints each cut pattern's corners, its width and height as right minus left and bottom minus
// top, and its key colour from the low three bytes. For example, key 0x00FF0080 prints rgb(128, 0,
// 255).
void PrintPatterns(const TImage& image, std::ostream& out) {
    const std::vector<TPatElem> patterns = CutPatterns(image);
    out << "patterns: " << patterns.size() << "\n";
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        const TPatElem& p = patterns[i];
        out << "  " << i << ": (" << p.left << "," << p.top << ")-(" << p.right << "," << p.bottom << ") "
            << p.right - p.left << "x" << p.bottom - p.top << " key rgb(" << (p.key & 0xFF) << ", "
            << ((p.key >> 8) & 0xFF) << ", " << ((p.key >> 16) & 0xFF) << ")\n";
    }
}

int RunAssetTool(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    if (args.empty()) return Usage(err, "no command given");
    const std::string_view command = args[0];
    if (command == "-h" || command == "--help" || command == "help") {
        out << kUsage;
        return kAssetOk;
    }
    // Sound commands are dispatched before the try, so their errors are not caught as image errors
    // here; their arguments are copied into owned strings.
    if (IsSoundCommand(args)) {
        return RunSoundAssetCommand(std::vector<std::string>(args.begin(), args.end()));
    }
    try {
        if (command == "info") {
            if (args.size() != 2) return Usage(err, "info takes one file");
            return RunInfo(std::string(args[1]), out);
        }
        if (command == "decode") {
            if (args.size() != 3) return Usage(err, "decode takes an image file and an output file");
            return RunDecode(std::string(args[1]), std::string(args[2]), err);
        }
    } catch (const EImageError& error) {
        err << error.what() << "\n";
        return kAssetFileError;
    }
    // Reached only when the command is none of the known ones, because info and decode always
    // return above.
    return Usage(err, "unknown command \"" + std::string(command) + "\"");
}

}  // namespace varno
