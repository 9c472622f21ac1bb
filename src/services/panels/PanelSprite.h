// TPanelSprite: a map sprite over a panel's snapshot, which it keeps alive while it is in the list.
#pragma once

#include <memory>

#include "graphics/draw/ImageSurface.h"
#include "graphics/sprite/MapSprite.h"

namespace varno {

class TPanelSprite final : public TfSprite {
public:
    TPanelSprite(TfObject* owner, TPoint position, std::int32_t depth, TMapView view,
                 std::shared_ptr<TImageSurface> picture)
        : TfSprite(owner, position, depth), m_picture(std::move(picture)), m_map(owner, position, depth, withSurface(view)) {}

    void Draw(ICanvas& canvas) override { m_map.Draw(canvas); }
    TRect GetBounds(ICanvas& canvas) override { return m_map.GetBounds(canvas); }

private:
    TMapView withSurface(TMapView view) const {
        view.surface = m_picture.get();
        return view;
    }

    std::shared_ptr<TImageSurface> m_picture;
    TMapSprite m_map;
};

}  // namespace varno
