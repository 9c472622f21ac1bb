// Helpers of the pattern tests: pictures drawn in memory, BMP files of them, a fake image surface, the log.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "graphics/Canvas.h"
#include "graphics/image/Image.h"
#include "graphics/pattern/PatCache.h"
#include "graphics/pattern/PatternList.h"
#include "runtime/Log.h"
#include "support/TestSupport.h"

namespace varno::test {

constexpr TColor kWhite = 0xFFFFFF;
constexpr TColor kRed = 0x0000FF;
constexpr TColor kBlue = 0xFF0000;
constexpr TColor kBlack = 0x000000;

// A picture of width × height in one colour (opaque).
inline TImage Picture(std::int32_t width, std::int32_t height, TColor color = kWhite) {
    TImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), color | 0xFF000000u);
    return image;
}

inline void Put(TImage& image, std::int32_t x, std::int32_t y, TColor color) {
    image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)] =
        color | 0xFF000000u;
}

// Fills the rectangle with corners (x0, y0) and (x1, y1), both included.
inline void Fill(TImage& image, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, TColor color) {
    for (std::int32_t y = y0; y <= y1; ++y) {
        for (std::int32_t x = x0; x <= x1; ++x) Put(image, x, y, color);
    }
}

// A one-pixel frame with corners (x0, y0) and (x1, y1), both included, as an artist draws
// it around a picture.
inline void Frame(TImage& image, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, TColor color) {
    Fill(image, x0, y0, x1, y0, color);
    Fill(image, x0, y1, x1, y1, color);
    Fill(image, x0, y0, x0, y1, color);
    Fill(image, x1, y0, x1, y1, color);
}

// The bytes of a 24-bit bottom-up BMP file of image (alpha dropped).
inline std::string BmpBytes(const TImage& image) {
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(image.width) * 3 + 3) & ~3u;
    const std::uint32_t dataBytes = rowBytes * static_cast<std::uint32_t>(image.height);
    std::string out;
    const auto u16 = [&](std::uint32_t v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>((v >> 8) & 0xFF);
    };
    const auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    out += "BM";
    u32(14 + 40 + dataBytes);
    u32(0);
    u32(14 + 40);
    u32(40);
    u32(static_cast<std::uint32_t>(image.width));
    u32(static_cast<std::uint32_t>(image.height));
    u16(1);
    u16(24);
    u32(0);  // no compression
    u32(dataBytes);
    u32(2835);  // 72 dots per inch
    u32(2835);
    u32(0);
    u32(0);
    for (std::int32_t y = image.height - 1; y >= 0; --y) {
        std::string row;
        for (std::int32_t x = 0; x < image.width; ++x) {
            const TColor c = image.colorAt(x, y);
            row += static_cast<char>((c >> 16) & 0xFF);  // blue, green, red
            row += static_cast<char>((c >> 8) & 0xFF);
            row += static_cast<char>(c & 0xFF);
        }
        row.resize(rowBytes, '\0');
        out += row;
    }
    return out;
}

inline void WriteBmp(const std::filesystem::path& path, const TImage& image) { WriteBytes(path, BmpBytes(image)); }

// An image surface that only keeps its size and its colour key, counting key changes.
class TFakeSurface final : public IImageSurface {
public:
    explicit TFakeSurface(const TImage& image) : m_width(image.width), m_height(image.height) {}
    std::int32_t width() const override { return m_width; }
    std::int32_t height() const override { return m_height; }
    void setColorKey(std::int64_t key) override {
        m_key = key;
        ++keyChanges;
    }
    std::int64_t colorKey() const override { return m_key; }

    int keyChanges = 0;

private:
    std::int32_t m_width;
    std::int32_t m_height;
    std::int64_t m_key = kNoColorKey;
};

// Gives the pattern cache fake surfaces for a test, counting them, and leaves the cache
// and the pattern list empty and the platform's surfaces in place afterwards.
class TFakeSurfaces {
public:
    TFakeSurfaces() {
        PatCache().clear();
        PatCache().setSurfaceFactory([this](const TImage& image) {
            ++made;
            return std::make_unique<TFakeSurface>(image);
        });
    }
    ~TFakeSurfaces() {
        PatCache().clear();
        PatCache().setSurfaceFactory(nullptr);
        Patterns().setKernelCount(0);
    }
    TFakeSurfaces(const TFakeSurfaces&) = delete;
    TFakeSurfaces& operator=(const TFakeSurfaces&) = delete;

    int made = 0;  // surfaces made, one per cut
};

// The log lines written while action runs, each followed by '\n'.
inline std::string LogOf(const std::function<void()>& action) {
    const bool verbose = LogVerbose();
    SetLogVerbose(true);
    ::testing::internal::CaptureStderr();
    action();
    std::string lines = ::testing::internal::GetCapturedStderr();
    SetLogVerbose(verbose);
    return lines;
}

// The kernel's picture for missing images, as kept in the source tree.
inline std::filesystem::path NotFoundImageSource() {
    return std::filesystem::path(VARNO_TEST_DATA) / ".." / ".." / "Kernel" / "images" / "404.bmp";
}

}  // namespace varno::test
