// The pattern list: every pattern of every image in use, numbered from 0 in one sequence.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "graphics/Canvas.h"
#include "graphics/Geometry.h"
#include "runtime/Kernel.h"

namespace varno {

// One pattern: its rectangle within its image (right and bottom exclusive) and its colour
// key, the colour of its frame's top-left corner.
struct TPatElem {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    TColor key = 0;
    TRect rect() const { return {left, top, right, bottom}; }
};

class TPatRects;  // one cut image (graphics/pattern/PatRects.h)

// Pattern number n as Locate finds it: the cut image that holds it and the pattern.
struct TPatternRef {
    TPatRects* image = nullptr;
    const TPatElem* elem = nullptr;
    // Makes the pattern's colour key current on its image surface (only when it differs
    // from the key set last) and returns the surface, ready for a blit.
    IImageSurface& useKey() const;
};

// The ordered list of images in use (entries of the pattern cache, not owned; one image
// may appear twice). One per kernel context: Patterns().
class TPatternList : public TKernelPart {
public:
    // Locate(n): none for n < 0 or n >= total(). An entry index above 200 first shows a
    // message box with the index followed by "??".
    std::optional<TPatternRef> locate(std::int32_t n);
    // (width, height) of pattern n, (0, 0) when there is none.
    TSize size(std::int32_t n);
    std::int32_t total() const;
    // AddImage: appends the cut image of file (a system path), cut through the pattern
    // cache (PatCache().cut, which raises EImageError for a file that is not a picture).
    void addImage(const std::string& file);
    // Appends an image cut elsewhere (the cache, or a test); the caller keeps it alive.
    void append(TPatRects& image) { m_images.push_back(&image); }
    // Removes the whole image holding pattern n and every image after it; images without
    // patterns that start at n go too. Nothing for n < 0 or n > total().
    void truncate(std::int32_t n);

    // The kernel pattern count: the total once the kernel's resources are compiled at
    // start-up. Page loading drops every pattern from this number on before it adds the
    // page's own images.
    std::int32_t kernelCount() const { return m_kernelCount; }
    void setKernelCount(std::int32_t count) { m_kernelCount = count; }

    // The images in use, in list order.
    const std::vector<TPatRects*>& images() const { return m_images; }

private:
    std::vector<TPatRects*> m_images;
    std::int32_t m_kernelCount = 0;
};

TPatternList& Patterns();

}  // namespace varno
