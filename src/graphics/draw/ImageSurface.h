// TImageSurface: a picture held in memory for the software canvas to blit from.
#pragma once

#include <cstdint>

#include "graphics/Canvas.h"

namespace varno {

class TImageSurface final : public IImageSurface {
public:
    explicit TImageSurface(TImage image) : m_image(std::move(image)) {}

    std::int32_t width() const override { return m_image.width; }
    std::int32_t height() const override { return m_image.height; }
    void setColorKey(std::int64_t key) override { m_key = key; }
    std::int64_t colorKey() const override { return m_key; }

    const TImage& image() const { return m_image; }
    TImage& image() { return m_image; }

    // True when pixel p is left out by blits: alpha 0, or the colour key's colour.
    bool transparent(std::uint32_t p) const {
        return (p >> 24) == 0 || static_cast<std::int64_t>(p & 0xFFFFFFu) == m_key;
    }

private:
    TImage m_image;
    std::int64_t m_key = kNoColorKey;
};

}  // namespace varno
