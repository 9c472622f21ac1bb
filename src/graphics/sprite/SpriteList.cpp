// The sprite list: clearing, the depth sort and drawing, and the mouse's hit test.
#include "graphics/sprite/SpriteList.h"

#include <algorithm>
#include <cstdint>

namespace varno {

TSpriteList::~TSpriteList() { clear(); }

// Pops from the back, so sprites are destroyed newest first; the destructor empties the list the
// same way.
void TSpriteList::clear() {
    while (!m_sprites.empty()) m_sprites.pop_back();
}

void TSpriteList::drawList(ICanvas& canvas) {
    // Stable: the order of equal depths is free, and creation order gives the same
    // picture every time.
    std::stable_sort(m_sprites.begin(), m_sprites.end(),
                     [](const std::unique_ptr<TfSprite>& a, const std::unique_ptr<TfSprite>& b) {
                         // Descending depth: deeper sprites are drawn first and covered by later
                         // ones.
                         return a->depth() > b->depth();
                     });
    for (const std::unique_ptr<TfSprite>& sprite : m_sprites) sprite->Draw(canvas);
}

std::vector<TfObject*> TSpriteList::hitTest(ICanvas& canvas, TRect area) {
    std::vector<TfObject*> owners;
    for (const std::unique_ptr<TfSprite>& sprite : m_sprites) {
        // Every overlapping sprite counts, whatever its depth; each owner is listed once, in list
        // order, and sprites without a live owner are skipped.
        if (!Overlaps(sprite->GetBounds(canvas), area)) continue;
        TfObject* owner = sprite->owner();
        if (owner != nullptr && std::find(owners.begin(), owners.end(), owner) == owners.end()) owners.push_back(owner);
    }
    return owners;
}

TSpriteList& ScreenSprites() { return Kernel().part<TSpriteList>(); }

bool Overlaps(const TRect& a, const TRect& b) {
    struct THalves {
        std::int64_t cx, cy, hw, hh;
    };
    const auto halves = [](const TRect& r) {
        // Half sizes are computed in 64 bits and truncated toward zero, so an odd size loses a
        // pixel: (0, 0, 3, 3) has centre 1 and half size 1.
        const std::int64_t hw = (std::int64_t{r.right} - r.left) / 2;
        const std::int64_t hh = (std::int64_t{r.bottom} - r.top) / 2;
        return THalves{r.left + hw, r.top + hh, hw, hh};
    };
    const THalves ha = halves(a);
    const THalves hb = halves(b);
    const auto distance = [](std::int64_t p, std::int64_t q) { return p > q ? p - q : q - p; };
    // The strict comparison means boxes that only touch do not overlap, and two one-pixel boxes
    // (half size 0) never overlap, even at the same point.
    return distance(ha.cx, hb.cx) < ha.hw + hb.hw && distance(ha.cy, hb.cy) < ha.hh + hb.hh;
}

}  // namespace varno
