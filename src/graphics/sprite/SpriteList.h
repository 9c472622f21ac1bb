// TSpriteList: the frame's display list (placeholder until the sprite kinds land).
#pragma once

#include <vector>

#include "graphics/Canvas.h"
#include "runtime/Kernel.h"
#include "runtime/Value.h"

namespace varno {

class TSpriteList : public TKernelPart {
public:
    void clear() {}
    void drawList(ICanvas&) {}
    std::vector<TfObject*> hitTest(ICanvas&, TRect) { return {}; }
    void setMeasuringCanvas(ICanvas* canvas) { m_measure = canvas; }

private:
    ICanvas* m_measure = nullptr;
};

inline TSpriteList& ScreenSprites() { return Kernel().part<TSpriteList>(); }

}  // namespace varno
