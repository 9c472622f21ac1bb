// The sprite owner's count: taken at creation, given back when the sprite goes.
#include "graphics/sprite/SpriteOwner.h"

#include "runtime/ScriptHeap.h"
#include "runtime/ValueOps.h"

namespace varno {

TSpriteOwner::TSpriteOwner(TfObject* object) {
    if (object == nullptr) return;
    m_object = object->id();
    m_class = object->cls;
    AddRef(TValue::Object(m_object));
}

TSpriteOwner::~TSpriteOwner() {
    // The count was above 0 while it is ours, so giving it back never goes negative.
    if (object() != nullptr) Release(TValue::Object(m_object));
}

TfObject* TSpriteOwner::object() const {
    if (m_object == 0 || !IsHeapBlock(m_object, THeapKind::Object)) return nullptr;
    TfObject* o = FromRef<TfObject>(m_object);
    return o->refCount > 0 && o->cls == m_class ? o : nullptr;
}

}  // namespace varno
