// varno-asset's commands: what the host reads from an asset file, and decoded dumps of it.
#pragma once

#include <ostream>
#include <span>
#include <string_view>

#include "graphics/image/Image.h"

namespace varno {

// Exit statuses of varno-asset.
constexpr int kAssetOk = 0;
constexpr int kAssetFileError = 1;  // the file could not be read or written; the reason went to err
constexpr int kAssetUsageError = 2;

// Runs one command line (args without the program name):
//   info IMAGE              the file name, size and format the reader found, then its patterns
//   decode IMAGE OUT.rgba   the pixels as 8-bit R, G, B, A bytes, top row first, no header
// Results go to out, messages to err; returns one of the statuses above.
int RunAssetTool(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

// The patterns an image is cut into, as the host cuts it: their count, then one line each
// with the rectangle (right and bottom exclusive), the size and the transparent colour.
void PrintPatterns(const TImage& image, std::ostream& out);

}  // namespace varno
