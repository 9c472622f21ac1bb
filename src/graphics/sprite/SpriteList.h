// TSpriteList: the screen's display list, rebuilt by the sprite natives for every drawn frame.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "graphics/Geometry.h"
#include "graphics/sprite/Sprite.h"
#include "runtime/Kernel.h"

namespace varno {

// Owns its sprites. The frame loop has it cleared before the drawn frame of each batch;
// the natives append; the screen draws it and, until the next clear, tests mouse hits
// against it. One per kernel context: ScreenSprites().
class TSpriteList final : public TKernelPart {
public:
    TSpriteList() = default;
    ~TSpriteList() override;

    // Destroys every sprite, the last first (each gives its owner's count back).
    void clear();
    void append(std::unique_ptr<TfSprite> sprite) { m_sprites.push_back(std::move(sprite)); }

    // Sorts the sprites by depth, largest first (sprites of equal depth keep the order
    // they were made in), then draws them in that order: the smallest depth ends on top.
    void drawList(ICanvas& canvas);

    // The owners of the sprites whose bounds overlap area (Overlaps), in list order, each
    // once. Sprites without an owner, or whose owner is gone, are passed over.
    std::vector<TfObject*> hitTest(ICanvas& canvas, TRect area);

    std::size_t size() const { return m_sprites.size(); }
    bool empty() const { return m_sprites.empty(); }
    TfSprite& at(std::size_t i) const { return *m_sprites[i]; }

    // The owners' counts go before the tree's objects do.
    void releaseScriptValues() override { clear(); }

private:
    std::vector<std::unique_ptr<TfSprite>> m_sprites;
};

TSpriteList& ScreenSprites();

// The hit test's overlap rule. Each rectangle is taken as a centre and half extents
// (halved toward zero); a and b overlap when their centres are closer than the sums of
// the half extents on both axes. So a 1 × 1 rectangle (halves 0) hits only strictly
// inside the half extents of the other, and a rectangle 1 pixel wide or high is never hit
// by one.
bool Overlaps(const TRect& a, const TRect& b);

}  // namespace varno
