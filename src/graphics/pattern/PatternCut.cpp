// Cutting a picture into patterns: the scan, FindPattern and the whole-image fallback.
#include "graphics/pattern/PatternCut.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "runtime/Kernel.h"
#include "runtime/Log.h"

namespace varno {
namespace {

// Cutting reads every pixel and may take long on big pictures; the music must not stop.
constexpr double kFeedIntervalMs = 100;

// Runs the host's sound feed whenever more than kFeedIntervalMs have passed since the
// last row that ran it (or since the cut began), timed by the host's clock when it has one.
class TSoundKeeper {
public:
    TSoundKeeper() : m_sound(Kernel().host().sound), m_clock(Kernel().host().clock) {
        if (m_sound != nullptr) m_last = now();
    }
    void row() {
        if (m_sound == nullptr) return;
        const double t = now();
        if (t - m_last <= kFeedIntervalMs) return;
        m_sound->feed();
        m_last = t;
    }

private:
    double now() const {
        if (m_clock != nullptr) return m_clock->nowMs();
        const auto since = std::chrono::steady_clock::now().time_since_epoch();
        return std::chrono::duration<double, std::milli>(since).count();
    }

    ISoundFeed* m_sound;
    IClock* m_clock;
    double m_last = 0;
};

// One cut: the picture, its background and the patterns found so far.
class TCutter {
public:
    explicit TCutter(const TImage& image)
        : m_image(image), m_width(image.width), m_height(image.height), m_background(image.colorAt(0, 0)) {}

    std::vector<TPatElem> run() {
        TSoundKeeper sound;
        for (std::int32_t y = 0; y < m_height; ++y) {
            sound.row();
            dropPatternsAbove(y);
            for (std::int32_t x = 0; x < m_width; ++x) {
                if (!differs(x, y)) continue;
                if (const TPatElem* found = around(x, y)) {
                    // On to the column after the frame's right side. A pixel already in that
                    // column (below the frame's bottom-right corner, the one place FindPattern
                    // did not check) moves on too, instead of being looked at forever.
                    x = std::max(x, found->right);
                    continue;
                }
                if (!findPattern(x, y)) {
                    Log("fail to q");
                    return {TPatElem{1, 1, m_width, m_height, m_background}};
                }
            }
        }
        return std::move(m_patterns);
    }

private:
    bool differs(std::int32_t x, std::int32_t y) const {
        const TColor color = m_image.colorAt(x, y);
        return color != m_background && ColorsDiffer(color, m_background);  // most pixels are the background
    }

    // The first pattern, in the order found, whose rectangle widened by one pixel on every
    // side holds (x, y). Only patterns that reach row y are looked at (m_active).
    const TPatElem* around(std::int32_t x, std::int32_t y) const {
        for (const std::size_t i : m_active) {
            const TPatElem& p = m_patterns[i];
            if (p.left - 1 <= x && x <= p.right + 1 && p.top - 1 <= y && y <= p.bottom + 1) return &p;
        }
        return nullptr;
    }

    // Forgets, for the scan, the patterns whose widened rectangle ends above row y; the
    // rest keep their order, so around() still finds the first one in the list.
    void dropPatternsAbove(std::int32_t y) {
        std::erase_if(m_active, [&](std::size_t i) { return m_patterns[i].bottom + 1 < y; });
    }

    // The frame whose top-left corner is (x0, y0): its top row runs right while the pixels
    // differ from the background, its right column down from there. Appends the inside of
    // the frame and returns true, or returns false when the frame cannot be read.
    bool findPattern(std::int32_t x0, std::int32_t y0) {
        std::int32_t x = x0;
        while (differs(x, y0) && x < m_width - 1) ++x;
        if (x >= m_width - 1) return false;  // the top row runs to the last column
        const std::int32_t right = x - 1;

        std::int32_t y = y0;
        while (differs(right, y) && y < m_height - 1) {
            // Patterns must be separated by at least one background pixel to the right.
            if (differs(right + 1, y)) return false;
            ++y;
        }
        const std::int32_t bottom = y - 1;

        const std::int32_t innerWidth = right - x0 - 1;
        const std::int32_t innerHeight = bottom - y0 - 1;
        if (innerWidth < 1 || innerHeight < 1) {
            // Appended piece by piece: a chain of + here trips a false -Wrestrict of GCC 12 at -O3.
            std::string line = "(";
            line += std::to_string(x0);
            line += ',';
            line += std::to_string(y0);
            line += ")-(";
            line += std::to_string(innerWidth);
            line += ',';
            line += std::to_string(innerHeight);
            line += ')';
            Log(line);
            return false;
        }
        m_active.push_back(m_patterns.size());
        m_patterns.push_back(TPatElem{x0 + 1, y0 + 1, right, bottom, m_image.colorAt(x0, y0)});
        return true;
    }

    const TImage& m_image;
    std::int32_t m_width;
    std::int32_t m_height;
    TColor m_background;
    std::vector<TPatElem> m_patterns;
    std::vector<std::size_t> m_active;  // indices into m_patterns, in order
};

}  // namespace

int ColorDistance(TColor a, TColor b) {
    const auto channel = [](TColor c, int shift) { return static_cast<int>((c >> shift) & 0xFFu); };
    return std::abs(channel(a, 0) - channel(b, 0)) + std::abs(channel(a, 8) - channel(b, 8)) +
           std::abs(channel(a, 16) - channel(b, 16));
}

std::vector<TPatElem> CutPatterns(const TImage& image) {
    if (image.width <= 0 || image.height <= 0) return {};
    const auto pixels = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    if (image.pixels.size() < pixels) throw EImageError("the picture has fewer pixels than its size says");
    return TCutter(image).run();
}

}  // namespace varno
