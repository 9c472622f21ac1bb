// Cutting a picture into patterns: finding the one-pixel frames an artist drew on the background.
#pragma once

#include <vector>

#include "graphics/Geometry.h"
#include "graphics/image/Image.h"
#include "graphics/pattern/PatternList.h"

namespace varno {

// |ΔR| + |ΔG| + |ΔB| of two colours 0x00BBGGRR.
int ColorDistance(TColor a, TColor b);

// Two colours differ when their distance is above 32.
constexpr int kColorTolerance = 32;
inline bool ColorsDiffer(TColor a, TColor b) { return ColorDistance(a, b) > kColorTolerance; }

// The patterns of image in reading order. The background is the colour of pixel (0, 0);
// every other pixel that is not inside a pattern found so far (widened by one pixel) is
// taken as the top-left corner of a frame, and the inside of that frame becomes a pattern
// keyed by the corner's colour. A frame that cannot be read (it runs to the last column,
// something touches its right side, it has nothing inside) logs "fail to q" and the whole
// image from (1, 1) becomes one pattern keyed by the background colour.
//
// Keeps the sound fed (the host's ISoundFeed, every 100 ms by the host's clock) while it
// runs, and logs; both need a current kernel context. An image without pixels has no
// patterns.
std::vector<TPatElem> CutPatterns(const TImage& image);

}  // namespace varno
