// A canvas that writes down every drawing call as a line of text, and an image surface that only has a name and a size.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "graphics/Canvas.h"

namespace varno::test {

// An image surface with nothing in it: its name, size and colour key, and how often the
// key was switched.
class TFakeImage final : public IImageSurface {
public:
    TFakeImage(std::string name, std::int32_t width, std::int32_t height)
        : m_name(std::move(name)), m_width(width), m_height(height) {}

    std::int32_t width() const override { return m_width; }
    std::int32_t height() const override { return m_height; }
    void setColorKey(std::int64_t key) override {
        m_key = key;
        ++keySwitches;
    }
    std::int64_t colorKey() const override { return m_key; }

    const std::string& name() const { return m_name; }
    int keySwitches = 0;

private:
    std::string m_name;
    std::int32_t m_width;
    std::int32_t m_height;
    std::int64_t m_key = kNoColorKey;
};

inline std::string Text(TRect r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

inline std::string Text(TPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

inline std::string ColorText(TColor c) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "#%06x", static_cast<unsigned>(c));
    return buffer;
}

// Records each call as one line, for example
//   blit tiles/key=5 (0,0,32,16) at -16,-8 mirror
//   rotated tiles/key=5 (0,0,32,16) centre 10,20 size -31x16 angle 64 alpha 128
//   fill (0,0,5,5) #ffffff
//   text 10,10 "A" font="" 12pt #ffffff
// Measuring is recorded too ("extent ..."): a text is 6 pixels per byte per 12 points
// wide and its point size high.
class TRecordingCanvas final : public ICanvas {
public:
    std::int32_t width() const override { return 640; }
    std::int32_t height() const override { return 480; }

    void blit(IImageSurface& image, TRect src, std::int32_t x, std::int32_t y, bool mirror) override {
        add("blit " + ImageText(image) + " " + Text(src) + " at " + Text(TPoint{x, y}) + (mirror ? " mirror" : ""));
    }
    void blitAlpha(IImageSurface& image, TRect src, std::int32_t x, std::int32_t y, std::int32_t alpha) override {
        add("alpha " + ImageText(image) + " " + Text(src) + " at " + Text(TPoint{x, y}) + " alpha " +
            std::to_string(alpha));
    }
    void blitRotated(IImageSurface& image, TRect src, std::int32_t cx, std::int32_t cy, std::int32_t w,
                     std::int32_t h, std::int32_t angle256, std::int32_t alpha) override {
        add("rotated " + ImageText(image) + " " + Text(src) + " centre " + Text(TPoint{cx, cy}) + " size " +
            std::to_string(w) + "x" + std::to_string(h) + " angle " + std::to_string(angle256) + " alpha " +
            std::to_string(alpha));
    }
    void fillRect(TRect rect, TColor color) override { add("fill " + Text(rect) + " " + ColorText(color)); }
    void drawLine(TPoint a, TPoint b, TColor color) override {
        add("line " + Text(a) + " to " + Text(b) + " " + ColorText(color));
    }
    void fillPolygon(std::span<const TPoint> points, TColor color) override {
        std::string line = "polygon";
        for (const TPoint& p : points) line += " " + Text(p);
        add(line + " " + ColorText(color));
    }
    void drawText(std::int32_t x, std::int32_t y, std::string_view text, const TTextStyle& style) override {
        add("text " + Text(TPoint{x, y}) + " \"" + std::string(text) + "\" " + StyleText(style) + " " +
            ColorText(style.color));
    }
    TSize textExtent(std::string_view text, const TTextStyle& style) override {
        add("extent \"" + std::string(text) + "\" " + StyleText(style));
        return {static_cast<std::int32_t>(text.size()) * 6 * style.size / 12, style.size};
    }

    // The lines so far, and forgetting them.
    const std::vector<std::string>& lines() const { return m_lines; }
    std::string joined() const {
        std::string all;
        for (const std::string& line : m_lines) all += line + "\n";
        return all;
    }
    void reset() { m_lines.clear(); }

private:
    static std::string ImageText(const IImageSurface& image) {
        const auto* fake = dynamic_cast<const TFakeImage*>(&image);
        const std::string name = fake != nullptr ? fake->name() : "image";
        return image.colorKey() == kNoColorKey ? name : name + "/key=" + std::to_string(image.colorKey());
    }
    static std::string StyleText(const TTextStyle& style) {
        std::string text = "font=\"" + style.fontName + "\"";
        if (style.bold) text += " bold";
        if (style.italic) text += " italic";
        if (style.underline) text += " underline";
        return text + " " + std::to_string(style.size) + "pt";
    }
    void add(std::string line) { m_lines.push_back(std::move(line)); }

    std::vector<std::string> m_lines;
};

}  // namespace varno::test
