// The native table: kernel classes in the order start-up binds their natives, and the binding itself.
#include "startup/NativeTable.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/Error.h"
#include "graphics/screen/WindowNatives.h"
#include "graphics/sprite/SpriteNatives.h"
#include "resources/ResourceNatives.h"
#include "resources/page/PageNatives.h"
#include "runtime/CaseFold.h"
#include "runtime/Log.h"
#include "runtime/RTTI.h"
#include "runtime/natives/CoreNatives.h"
#include "services/ServiceNatives.h"
#include "services/panels/PanelNatives.h"
#include "services/web/Ranking.h"
#include "sound/SoundNatives.h"
#include "startup/Boot.h"
#include "startup/SystemNatives.h"

namespace varno {
namespace {

using enum TMissingClass;

constexpr TNativeTableClass kNativeTable[] = {
    {1, "classes.lang.Array", Required},
    {2, "classes.lang.Object", Required},
    {3, "classes.lang.String", Required},
    {4, "classes.lang.Process", Required},
    {5, "classes.scr.Sprite", Required},
    {6, "classes.game.Char", Required},
    {7, "Page", Required},
    {8, "ProjectManager", Required},
    {9, "Window", Required},
    {10, "classes.lang.CMML", Skipped},
    {10, "classes.customres.CustomResource", Skipped},
    {11, "BuiltInResource", Skipped},
    {12, "BinWriter", Skipped},
    {12, "BinReader", Skipped},
    {12, "ResourceReader", Skipped},
    {12, "ResourceWriter", Skipped},
    {13, "SoundEffect", Question},
    {13, "BGM", Question},
    {13, "MediaPlayer", Question},
    {14, "JoyStick", Required},
    {15, "Panel", Required},
    {16, "AbstractHashTable", Required},
    {16, "LightHashTable", Required},
    {16, "HashTable", Required},
    {17, "InputBox", Required},
    {18, "ProjectManager", Required},
    {19, "SelectBox", Required},
    {20, "classes.util.TextEditor", Required},
    {21, "Ranking", Required},
    {22, "System", Required},
    {23, "FileReader", Required},
    {23, "FileWriter", Required},
    {24, "MouseManager", Required},
};

// The class of a table entry, or null when the kernel has none and the entry's rule lets
// boot go on without it.
TRTTI* FindTableClass(const TNativeTableClass& entry) {
    TRTTI* cls = FindClass(entry.className);
    if (cls != nullptr) return cls;
    const std::string name(entry.className);
    switch (entry.missing) {
        case Skipped: return nullptr;
        case Question:
            Log("Setting Native Interfaces: no class " + name);
            throw EVarno("?");
        case Required: break;
    }
    throw EVarno("The kernel has no class " + name + ": its natives cannot be bound.");
}

}  // namespace

std::span<const TNativeTableClass> NativeTable() { return kNativeTable; }

TNativeRegistry NewNativeRegistry() {
    std::vector<std::string> classes;
    for (const TNativeTableClass& entry : kNativeTable) {
        const auto same = [&](const std::string& known) { return SameText(known, entry.className); };
        if (std::none_of(classes.begin(), classes.end(), same)) classes.emplace_back(entry.className);
    }
    return TNativeRegistry(std::move(classes));
}

void RegisterBuiltNatives(TNativeRegistry& natives) {
    RegisterCoreNatives(natives);      // the language core (runtime)
    RegisterResourceNatives(natives);  // resource nodes, markup elements, custom resources
    RegisterPageNatives(natives);      // pages, generators, the project manager
    RegisterSpriteNatives(natives);    // sprites and the drawing state (graphics)
    RegisterSoundNatives(natives);     // SoundEffect, BGM, MediaPlayer (sound)
    RegisterSystemNatives(natives);    // System (start-up)
    RegisterWindowNatives(natives);    // Window (the game screen)
    RegisterServiceNatives(natives);   // files, web ranking, input devices, dialogs (services)
    SetKernelHashSource(&KernelHashCode);  // the ranking signature mixes it in
    RegisterPanelNatives(natives);     // Panel (services over graphics)
}

int BindNatives(const TNativeRegistry& natives) {
    int bound = 0;
    std::vector<std::string_view> done;
    for (const TNativeTableClass& entry : kNativeTable) {
        TRTTI* cls = FindTableClass(entry);
        if (cls == nullptr) continue;
        const auto same = [&](std::string_view seen) { return SameText(seen, entry.className); };
        if (std::any_of(done.begin(), done.end(), same)) continue;
        done.push_back(entry.className);
        for (const TNativeRecord& native : natives.nativesOf(entry.className)) {
            BindNative(*cls, native.name, native.routine);
            ++bound;
        }
    }
    return bound;
}

int BindNativeTable() {
    TNativeRegistry natives = NewNativeRegistry();
    RegisterBuiltNatives(natives);
    return BindNatives(natives);
}

}  // namespace varno
