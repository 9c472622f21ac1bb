// The sprite base: nothing to draw, empty bounds; the angle conversion of the rotated blits.
#include "graphics/sprite/Sprite.h"

namespace varno {

void TfSprite::Draw(ICanvas&) {}

TRect TfSprite::GetBounds(ICanvas&) { return {}; }

std::int32_t Angle256(std::int32_t degrees) {
    const std::int64_t a = degrees;
    const std::int64_t turned = a < 0 ? (360 - (-a) % 360) % 360 : a % 360;
    return static_cast<std::int32_t>(turned * 256 / 360);
}

}  // namespace varno
