// varno-asset's command line: parsing the arguments and running info and decode.
#include "AssetTool.h"

#include <bit>
#include <cstdio>
#include <fstream>
#include <string>

#include "graphics/image/ImageFile.h"
#include "graphics/pattern/PatternCut.h"

namespace varno {
namespace {

static_assert(std::endian::native == std::endian::little, "the .rgba dump writes the pixel words as R, G, B, A");

constexpr std::string_view kUsage =
    "usage: varno-asset info IMAGE\n"
    "       varno-asset decode IMAGE OUT.rgba\n"
    "\n"
    "  info     prints what the host reads from a BMP or PNG file: its name, size and format\n"
    "  decode   writes the decoded pixels to OUT.rgba: 8-bit R, G, B, A per pixel, top row\n"
    "           first, no header\n"
    "\n"
    "Exit status: 0 done, 1 the file could not be read or written, 2 wrong usage.\n";

int Usage(std::ostream& err, std::string_view problem) {
    err << "varno-asset: " << problem << "\n" << kUsage;
    return kAssetUsageError;
}

int RunInfo(const std::string& path, std::ostream& out) {
    TImageInfo info;
    const TImage image = ReadImageFile(path, &info);
    out << "file: " << path << "\n"
        << "size: " << image.width << "x" << image.height << "\n"
        << "format: " << info.format << "\n";
    PrintPatterns(image, out);
    return kAssetOk;
}

int RunDecode(const std::string& path, const std::string& outPath, std::ostream& err) {
    const TImage image = ReadImageFile(path);
    std::ofstream file(outPath, std::ios::binary | std::ios::trunc);
    if (file) {
        file.write(reinterpret_cast<const char*>(image.pixels.data()),
                   static_cast<std::streamsize>(image.pixels.size() * sizeof(std::uint32_t)));
        file.close();
    }
    if (!file) {
        std::remove(outPath.c_str());
        err << outPath << ": cannot write the file.\n";
        return kAssetFileError;
    }
    return kAssetOk;
}

}  // namespace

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
    return Usage(err, "unknown command \"" + std::string(command) + "\"");
}

}  // namespace varno
