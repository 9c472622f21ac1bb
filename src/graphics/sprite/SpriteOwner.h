// TSpriteOwner: the counted reference a sprite holds on the script object that made it.
#pragma once

#include "runtime/Object.h"
#include "runtime/Value.h"

namespace varno {

// Holds one count on a script object from the sprite's creation until the sprite goes,
// so that hit testing never hands out an object whose block was reused meanwhile. The
// object is checked before every use: a block that is no longer a live object of the
// same class (its class was reset, the tree torn down) is treated as no owner, and its
// count is left alone.
class TSpriteOwner {
public:
    TSpriteOwner() = default;
    // Counts one more holder of object (null: no owner).
    explicit TSpriteOwner(TfObject* object);
    // Counts one holder less, when the object is still there.
    ~TSpriteOwner();
    TSpriteOwner(const TSpriteOwner&) = delete;
    TSpriteOwner& operator=(const TSpriteOwner&) = delete;

    // The object, or null when there is none or it is gone.
    TfObject* object() const;

private:
    TRef m_object = 0;
    TRef m_class = 0;
};

}  // namespace varno
