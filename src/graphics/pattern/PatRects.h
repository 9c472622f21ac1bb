// TPatRects: one cut image, its patterns in the order found and its surface for drawing.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <vector>

#include "graphics/Canvas.h"
#include "graphics/pattern/PatternList.h"

namespace varno {

// Owned by the pattern cache; the pattern list only refers to it. The surface's colour
// key is switched only when a blit asks for another one than the key set last.
class TPatRects {
public:
    TPatRects(std::unique_ptr<IImageSurface> surface, std::vector<TPatElem> patterns, std::time_t fileTime = 0)
        : m_surface(std::move(surface)), m_patterns(std::move(patterns)), m_fileTime(fileTime) {}

    IImageSurface& surface() { return *m_surface; }
    const std::vector<TPatElem>& patterns() const { return m_patterns; }
    std::int32_t count() const { return static_cast<std::int32_t>(m_patterns.size()); }
    std::time_t fileTime() const { return m_fileTime; }

    // UseKey: sets key on the surface when it differs from the key set last.
    IImageSurface& useKey(TColor key) {
        if (m_surface->colorKey() != static_cast<std::int64_t>(key)) m_surface->setColorKey(key);
        return *m_surface;
    }

private:
    std::unique_ptr<IImageSurface> m_surface;
    std::vector<TPatElem> m_patterns;
    std::time_t m_fileTime;
};

}  // namespace varno
