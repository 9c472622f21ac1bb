// Object pools: construction from a class's pool, lazy destruction, identities.
#include "runtime/Object.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/ClassSwap.h"
#include "runtime/Interpreter.h"
#include "runtime/Kernel.h"
#include "runtime/Log.h"
#include "runtime/Messages.h"
#include "runtime/RTTI.h"
#include "runtime/RuntimeError.h"
#include "runtime/StringDestructor.h"
#include "runtime/ValueOps.h"

namespace varno {

TRuntimeCounters& RuntimeCounters() { return Kernel().counters(); }

TfObject* ObjectFromID(std::int64_t id) noexcept {
    if (id <= 0 || id > static_cast<std::int64_t>(UINT32_MAX)) return nullptr;
    const auto ref = static_cast<TRef>(id);
    if (!IsHeapBlock(ref, THeapKind::Object)) return nullptr;
    TfObject* o = FromRef<TfObject>(ref);
    return o->refCount >= 0 ? o : nullptr;
}

void NoteUnreferenced(TfObject* o) noexcept { o->rtti()->m_candidates.mark(o->poolIndex); }

namespace {

// Objects whose destructors are running, innermost last.
struct TDestroyingPart final : TKernelPart {
    std::vector<TfObject*> objects;
};

std::vector<TfObject*>& Destroying() { return Kernel().part<TDestroyingPart>().objects; }

// Whether NewInstance may take this unreferenced block now. While a destructor runs,
// objects it creates take free blocks only: destroying a constructed block there would run
// another destructor from inside this one, and a destructor that makes objects of its own
// class would cascade without end (each run making two more to destroy).
bool ReusableNow(const TfObject* o) {
    if (o->refCount < 0) return true;
    return o->refCount == 0 && Destroying().empty();
}

}  // namespace

std::size_t DestroyUnreferenced(TRTTI& cls) {
    std::size_t destroyed = 0;
    // By index: a destructor may grow the pool.
    for (std::size_t i = 0; i < cls.m_pool.size(); ++i) {
        TfObject* o = FromRef<TfObject>(cls.m_pool[i]);
        if (o->refCount != 0) continue;
        DestroyObject(o);
        ++destroyed;
    }
    return destroyed;
}

TfObject* NewInstance(TRTTI& cls) {
    for (;;) {
        // 1. Only compiled classes are instantiable.
        if (!cls.m_compiled) {
            throw ERuntimeError(GetMsg("Class") + cls.Name() +
                                "はコンパイルが完了していないため、インスタンスを生成できません");
        }
        // 2. The instance size is fixed by the member count at the first instantiation.
        if (cls.m_instanceSize < 0) {
            const int members = cls.m_members.count();
            cls.m_instanceSize = static_cast<std::int32_t>(sizeof(TfObject) + sizeof(TValue) * members);
            cls.m_blockBytes = cls.m_instanceSize + static_cast<std::int32_t>(sizeof(TValue)) * SpareMembersFor(cls);
            cls.m_unsetMembers.clear();
            for (int i = 0; i < members; ++i) cls.m_unsetMembers.push_back(TValue::Unset(cls.m_members.symbolAt(i)));
        }
        // 3. Count the instance.
        ++cls.m_instanceCounter;
        // 4. The first block whose count is <= 0: the lowest candidate that is not
        //    referenced again (candidates found referenced are dropped on the way).
        const auto poolSize = static_cast<std::uint32_t>(cls.m_pool.size());
        std::uint32_t i = poolSize;
        for (std::uint32_t c = cls.m_candidates.first(); c < poolSize; c = cls.m_candidates.first()) {
            if (FromRef<TfObject>(cls.m_pool[c])->refCount <= 0) {
                i = c;
                break;
            }
            cls.m_candidates.clear(c);
        }
        //    Inside a destructor run only free blocks are taken (ReusableNow).
        while (i < poolSize && !ReusableNow(FromRef<TfObject>(cls.m_pool[i]))) ++i;
        TfObject* o = nullptr;
        if (i == poolSize) {
            o = static_cast<TfObject*>(HeapAlloc(static_cast<std::size_t>(cls.m_blockBytes), THeapKind::Object));
            o->cls = cls.ref();
            o->refCount = -1;
            o->poolIndex = i;
            cls.m_pool.push_back(RefOf(o));
            cls.m_candidates.mark(i);  // at count 0 until something refers to it
        } else {
            o = FromRef<TfObject>(cls.m_pool[i]);
        }
        // 5. A constructed but unreferenced object is destroyed before its block is reused.
        //    Its destructor may reset the class or take blocks: then start again.
        if (o->refCount == 0) {
            const std::uint32_t generation = cls.m_poolGeneration;
            DestroyObject(o);
            if (generation != cls.m_poolGeneration) continue;
        }
        // 6. The block becomes a fresh object of the class: count 0, unmarked, unset members.
        o->refCount = 0;
        o->mark = 0;
        o->cls = cls.ref();
        if (!cls.m_unsetMembers.empty()) {
            std::memcpy(o->members(), cls.m_unsetMembers.data(), cls.m_unsetMembers.size() * sizeof(TValue));
        }
        // 7. Count it as live.
        ++RuntimeCounters().liveObjects;
        return o;
    }
}

void DestroyObject(TfObject* o) {
    TRTTI* cls = o->rtti();
    // 1. The destructor runs in a process of its own. An object whose destructor is
    //    already running (further down the call chain) is not destroyed again.
    //    The kernel's string destructor, which only frees the text body, is done without
    //    a process (StringDestructor.h).
    if (cls->Destructor() != nullptr) {
        std::vector<TfObject*>& destroying = Destroying();
        if (std::find(destroying.begin(), destroying.end(), o) != destroying.end()) return;
        if (!DestroyStringDirectly(*o)) {
            destroying.push_back(o);
            struct TDone {
                std::vector<TfObject*>& list;
                ~TDone() { list.pop_back(); }
            } done{destroying};
            RunDestructor(*o);
        }
    }
    // 2. A failing release ends the releasing; the remaining members keep their references.
    const int members = static_cast<int>((cls->m_instanceSize - static_cast<std::int32_t>(sizeof(TfObject))) /
                                         static_cast<std::int32_t>(sizeof(TValue)));
    for (int i = 0; i < members; ++i) {
        try {
            Release(o->member(i));
        } catch (const EVarno&) {
            const std::string member = i < cls->m_members.count() ? cls->m_members.nameAt(i) : std::string();
            Log("Decref failed at " + cls->Name() + "." + member);
            break;
        }
    }
    // 3. The block goes back to the pool.
    if (o->refCount >= 0) --RuntimeCounters().liveObjects;
    o->refCount = -1;
    NoteUnreferenced(o);
}

}  // namespace varno
