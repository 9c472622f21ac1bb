// Swapping a recompiled class into the live one: planned and linked on staging classes
// first, so that a refusal changes nothing, then committed in one step with no script run.
#include "runtime/ClassSwap.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "base/Error.h"
#include "runtime/CompiledInfo.h"
#include "runtime/Function.h"
#include "runtime/Object.h"
#include "runtime/RTTI.h"
#include "runtime/Resource.h"
#include "runtime/ScriptHeap.h"
#include "runtime/Symbols.h"
#include "runtime/Upcalls.h"

namespace varno {

int SpareMembersFor(const TRTTI& cls) {
    if (TKernel::current() == nullptr) return 0;
    const TInstanceReserve& reserve = Kernel().part<TInstanceReserve>();
    return reserve.spareMembers ? std::max(0, reserve.spareMembers(cls)) : 0;
}

TRetiredCode::~TRetiredCode() {
    for (TFunction* function : functions) TFunction::ReleaseFromTable(function);
}

namespace {

constexpr std::size_t kSlot = sizeof(TValue);

std::size_t BytesFor(std::size_t members) { return sizeof(TfObject) + kSlot * members; }

// One class's new shape, and the staging class that holds it while code is linked.
struct TPlan {
    TRTTI* cls = nullptr;
    TPlan* parent = nullptr;  // the superclass's plan; none for the swapped class
    int oldCount = 0;         // members before the swap
    std::vector<std::int32_t> members;
    std::vector<TFunction*> methods;
    std::unique_ptr<TRTTI> stage;
    std::vector<TCompiledInfo*> blocks;  // code to link against the stage
};

bool HasSymbol(const std::vector<std::int32_t>& symbols, std::int32_t symbol) {
    return std::find(symbols.begin(), symbols.end(), symbol) != symbols.end();
}

int FirstNamed(const std::vector<TFunction*>& table, std::int32_t name) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i]->Name() == name) return static_cast<int>(i);
    }
    return -1;
}

// Appends a method the way the compiler declares it: byte code takes the slot of the first
// method of its name, a native is appended.
void Declare(std::vector<TFunction*>& table, TFunction* function) {
    const int slot = function->isByteCode() ? FirstNamed(table, function->Name()) : -1;
    if (slot >= 0) table[static_cast<std::size_t>(slot)] = function;
    else table.push_back(function);
}

void AddByteCode(std::vector<TCompiledInfo*>& blocks, TFunction* function) {
    if (!function->isByteCode()) return;
    if (TCompiledInfo* code = static_cast<TNormalFunction*>(function)->Code()) blocks.push_back(code);
}

// The compiled classes of the tree that descend from cls, superclasses before subclasses.
std::vector<TRTTI*> Descendants(TRTTI& cls) {
    struct TCollect final : TResourceIterator {
        TRTTI* base = nullptr;
        std::vector<std::pair<int, TRTTI*>> found;
        void Visit(TResource& node) override {
            auto* c = dynamic_cast<TRTTI*>(&node);
            if (c == nullptr || c == base || !c->Compiled()) return;
            int depth = 0;
            for (const TRTTI* s = c; s != nullptr && depth < 1000; s = s->SuperClass(), ++depth) {
                if (s == base) {
                    found.emplace_back(depth, c);
                    return;
                }
            }
        }
    } collect;
    collect.base = &cls;
    if (TResource* root = RootResource()) root->ForEach(collect);
    std::stable_sort(collect.found.begin(), collect.found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TRTTI*> classes;
    for (const auto& [depth, c] : collect.found) classes.push_back(c);
    return classes;
}

}  // namespace

TSwapResult TClassSwap::Swap(TRTTI& live, TRTTI& fresh) {
    TSwapResult result;
    auto refuse = [&result](std::string why) {
        result.refusal = std::move(why);
        return result;
    };
    if (!live.m_compiled || !fresh.m_compiled) return refuse("the class is not compiled");
    if (fresh.m_superClass != live.m_superClass) {
        const auto name = [](const TRTTI* c) { return c != nullptr ? FullName(*c) : std::string("(none)"); };
        return refuse("its superclass changed from " + name(live.m_superClass) + " to " +
                      name(fresh.m_superClass) + "; restart the program to use the new one");
    }
    ICompilerHost* compiler = Kernel().compiler();
    if (compiler == nullptr) return refuse("no compiler is installed");
    TRTTI* super = live.m_superClass;

    // 1. The swapped class: old members keep their places, new ones follow.
    std::vector<std::unique_ptr<TPlan>> plans;
    plans.push_back(std::make_unique<TPlan>());
    TPlan& top = *plans.front();
    top.cls = &live;
    top.oldCount = live.m_members.count();
    for (int i = 0; i < live.m_members.count(); ++i) top.members.push_back(live.m_members.symbolAt(i));
    for (int i = 0; i < fresh.m_members.count(); ++i) {
        const std::int32_t symbol = fresh.m_members.symbolAt(i);
        if (HasSymbol(top.members, symbol)) continue;
        top.members.push_back(symbol);
        result.addedMembers.push_back(SymbolName(symbol));
    }
    const int inheritedCount = super != nullptr ? super->m_members.count() : 0;
    for (int i = inheritedCount; i < live.m_members.count(); ++i) {
        if (fresh.m_members.indexOf(live.m_members.symbolAt(i)) < 0) result.keptMembers.push_back(live.m_members.nameAt(i));
    }
    const std::size_t added = result.addedMembers.size();

    // 2. Its methods: same name, same slot; bound natives stay; new ones appended.
    top.methods = live.m_methods;
    std::vector<TFunction*> redeclared;
    for (TFunction* f : fresh.m_methods) {
        if (f->Owner() != &fresh) continue;
        if (!f->isByteCode()) {
            const auto bound = std::find_if(top.methods.begin(), top.methods.end(), [&](const TFunction* old) {
                return old->Owner() == &live && !old->isByteCode() && old->Name() == f->Name() &&
                       std::find(redeclared.begin(), redeclared.end(), old) == redeclared.end();
            });
            if (bound != top.methods.end()) {
                redeclared.push_back(*bound);
                continue;
            }
            top.methods.push_back(f);
            result.unboundNatives.push_back(f->NameText());
            continue;
        }
        const int slot = FirstNamed(top.methods, f->Name());
        if (slot < 0) {
            top.methods.push_back(f);
            result.addedMethods.push_back(f->NameText());
            continue;
        }
        TFunction* old = top.methods[static_cast<std::size_t>(slot)];
        if (old->Owner() == &live) {
            redeclared.push_back(old);
            result.changedMethods.push_back(f->NameText());
        } else {
            result.addedMethods.push_back(f->NameText());  // a new override of an inherited method
        }
        top.methods[static_cast<std::size_t>(slot)] = f;
    }
    for (std::size_t slot = 0; slot < live.m_methods.size(); ++slot) {
        TFunction* old = live.m_methods[slot];
        if (old->Owner() != &live || std::find(redeclared.begin(), redeclared.end(), old) != redeclared.end()) continue;
        // An override the source dropped gives the slot back to the inherited method; any
        // other dropped method stays callable.
        if (super != nullptr && slot < super->m_methods.size() && top.methods[slot] == old) {
            top.methods[slot] = super->m_methods[slot];
        } else {
            result.keptMethods.push_back(old->NameText());
        }
    }
    for (TFunction* f : top.methods) {
        if (f->Owner() == &fresh) AddByteCode(top.blocks, f);
    }
    if (fresh.m_code) top.blocks.push_back(fresh.m_code.get());

    // 3. Every subclass follows: the new inherited part, then its own members and methods.
    std::map<TRTTI*, TPlan*> planOf{{&live, &top}};
    for (TRTTI* sub : Descendants(live)) {
        const auto parent = planOf.find(sub->m_superClass);
        if (parent == planOf.end()) continue;  // below a class outside the tree
        auto plan = std::make_unique<TPlan>();
        plan->cls = sub;
        plan->parent = parent->second;
        plan->oldCount = sub->m_members.count();
        plan->members = plan->parent->members;
        for (int i = plan->parent->oldCount; i < sub->m_members.count(); ++i) {
            const std::int32_t symbol = sub->m_members.symbolAt(i);
            if (HasSymbol(plan->members, symbol)) {
                return refuse("the added member " + SymbolName(symbol) + " is already a member of its subclass " +
                              FullName(*sub) + "; restart the program to use it");
            }
            plan->members.push_back(symbol);
        }
        plan->methods = plan->parent->methods;
        for (TFunction* f : sub->m_methods) {
            if (f->Owner() != sub) continue;
            Declare(plan->methods, f);
            AddByteCode(plan->blocks, f);
        }
        if (sub->m_code) plan->blocks.push_back(sub->m_code.get());
        planOf[sub] = plan.get();
        plans.push_back(std::move(plan));
    }

    // 4. Objects that live must have room for the added members; free blocks without room
    //    are exchanged for larger ones (nothing refers to a free block).
    if (added > 0) {
        for (const auto& plan : plans) {
            TRTTI& cls = *plan->cls;
            if (cls.m_instanceSize < 0) continue;
            const std::size_t need = BytesFor(plan->members.size());
            std::size_t crowded = 0;
            for (TRef block : cls.m_pool) {
                const TfObject* o = FromRef<TfObject>(block);
                if (o->refCount >= 0 && HeapBlockSize(o) < need) ++crowded;
            }
            if (crowded > 0) {
                return refuse(std::to_string(crowded) + " objects of " + FullName(cls) +
                              " have no room for the added members (objects made before reloading was on, or more "
                              "members added than they keep spare); restart the page to add them");
            }
        }
        for (const auto& plan : plans) {
            TRTTI& cls = *plan->cls;
            const std::size_t need = BytesFor(plan->members.size());
            for (std::size_t i = 0; i < cls.m_pool.size(); ++i) {
                TfObject* o = FromRef<TfObject>(cls.m_pool[i]);
                if (o->refCount >= 0 || HeapBlockSize(o) >= need) continue;
                auto* bigger = static_cast<TfObject*>(
                    HeapAlloc(need + kSlot * static_cast<std::size_t>(SpareMembersFor(cls)), THeapKind::Object));
                bigger->cls = cls.ref();
                bigger->refCount = -1;
                bigger->poolIndex = static_cast<std::uint32_t>(i);
                HeapFree(o);
                cls.m_pool[i] = RefOf(bigger);
            }
        }
    }

    // 5. Link every block against its staging class. Blocks of subclasses are live code:
    //    when linking fails they are linked back against their unchanged classes.
    for (const auto& plan : plans) {
        plan->stage = std::make_unique<TRTTI>(plan->cls->Name(), plan->cls->Src(), plan->cls->Category());
        TRTTI& stage = *plan->stage;
        stage.SetParent(plan->cls->Parent());
        stage.SetSuperClass(plan->parent != nullptr ? plan->parent->stage.get() : super);
        for (std::int32_t symbol : plan->members) stage.m_members.addSymbol(symbol);
        for (TFunction* f : plan->methods) stage.AddMethod(f);
    }
    std::vector<std::pair<TCompiledInfo*, TRTTI*>> linked;
    try {
        for (const auto& plan : plans) {
            for (TCompiledInfo* block : plan->blocks) {
                if (plan.get() != &top) linked.emplace_back(block, plan->cls);
                compiler->relink(*block, *plan->stage);
            }
            if (plan->stage->m_members.count() != static_cast<int>(plan->members.size())) {
                throw EVarno(FullName(*plan->cls) + ": its code names a member it does not have");
            }
        }
    } catch (const EVarno& e) {
        for (const auto& [block, cls] : linked) {
            try {
                compiler->relink(*block, *cls);
            } catch (const EVarno&) {
                // It linked against this class before; a failure now leaves the block as it is.
            }
        }
        for (const auto& plan : plans) plan->stage->SetParent(nullptr);
        return refuse(std::string("its code cannot be linked: ") + e.what());
    }

    // 6. Commit, superclasses first. From here on nothing can fail.
    TRetiredCode& retired = Kernel().part<TRetiredCode>();
    for (const auto& plan : plans) {
        TRTTI& cls = *plan->cls;
        std::vector<TFunction*> oldTable;
        oldTable.swap(cls.m_methods);
        cls.m_methods = plan->methods;
        for (TFunction* f : cls.m_methods) f->Retain();
        for (TFunction* f : cls.m_methods) {
            if (f->Owner() == &fresh) f->m_owner = &cls;
        }
        for (TFunction* f : oldTable) {
            const bool kept = std::find(cls.m_methods.begin(), cls.m_methods.end(), f) != cls.m_methods.end();
            if (!kept && f->Owner() == &cls) retired.functions.push_back(f);  // the table's count goes with it
            else TFunction::ReleaseFromTable(f);
        }
        cls.methodsChanged();
        if (&cls == &live) {
            if (live.m_code) retired.blocks.push_back(std::move(live.m_code));
            live.m_code = std::move(fresh.m_code);
        } else {
            // Their code now reads operands of the new layout: plans made from it go.
            for (TFunction* f : cls.m_methods) {
                if (f->Owner() == &cls && f->isByteCode()) static_cast<TNormalFunction*>(f)->forwardPlan() = {};
            }
        }
        for (TCompiledInfo* block : plan->blocks) block->setClass(&cls);

        // Members: the inherited part grows by the added members, the class's own part
        // (of a subclass) moves up behind it, the added slots hold null.
        const int ownFrom = plan->parent != nullptr ? plan->parent->oldCount : plan->oldCount;
        const int ownTo = plan->parent != nullptr ? static_cast<int>(plan->parent->members.size())
                                                  : static_cast<int>(plan->members.size());
        const int own = plan->oldCount - ownFrom;
        cls.m_members.clear();
        for (std::int32_t symbol : plan->members) cls.m_members.addSymbol(symbol);
        if (cls.m_instanceSize >= 0 && added > 0) {
            for (TRef block : cls.m_pool) {
                TfObject* o = FromRef<TfObject>(block);
                if (o->refCount < 0) continue;
                if (own > 0) {
                    std::memmove(static_cast<void*>(o->members() + ownTo), o->members() + ownFrom,
                                 kSlot * static_cast<std::size_t>(own));
                }
                for (int i = ownFrom; i < ownTo; ++i) o->member(i) = TValue::Null();
            }
            cls.m_instanceSize = static_cast<std::int32_t>(BytesFor(plan->members.size()));
            cls.m_blockBytes = std::max(cls.m_blockBytes, cls.m_instanceSize + static_cast<std::int32_t>(kSlot) *
                                                                                  SpareMembersFor(cls));
            cls.m_unsetMembers.clear();
            for (std::int32_t symbol : plan->members) cls.m_unsetMembers.push_back(TValue::Unset(symbol));
        }
        plan->stage->SetParent(nullptr);
        if (&cls != &live) result.rebased.push_back(&cls);
    }
    result.swapped = true;
    return result;
}

}  // namespace varno
