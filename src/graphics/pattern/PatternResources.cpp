// Registering the cpattern tag, and reloading every pattern image in its order.
#include "graphics/pattern/PatternResources.h"

#include <memory>
#include <string>

#include "graphics/pattern/CPat.h"
#include "graphics/pattern/PatternList.h"
#include "resources/ResourceList.h"
#include "resources/ResourceLoader.h"
#include "resources/ResourceTree.h"

namespace varno {
namespace {

// Compiles the folder's cpattern children in order. The folder is looked up again for
// each child: a message box shown while compiling may let the dialog change the tree.
void CompileFolder(const char* dottedName) {
    for (int i = 0;; ++i) {
        TResourceList* folder = FindFolder(dottedName);
        if (folder == nullptr || i >= folder->Count()) return;
        if (auto* pattern = dynamic_cast<TCPat*>(folder->Item(i))) pattern->Compile();
    }
}

}  // namespace

void InstallPatternResources() {
    RegisterResourceKind("cpattern", [](const TSGML&, std::string name, std::string src) {
        return std::make_unique<TCPat>(std::move(name), std::move(src));
    });
}

void ReloadAllPatterns() {
    if (FindFolder("usr.patterns") == nullptr || FindFolder("patterns") == nullptr) return;
    Patterns().truncate(0);
    CompileFolder("patterns");
    CompileFolder("usr.patterns");
}

void RecordKernelPatterns() {
    Patterns().setKernelCount(Patterns().total());
    ReloadAllPatterns();
}

bool LoadPagePatterns() {
    Patterns().truncate(Patterns().kernelCount());
    TResourceList* folder = FindFolder("usr.patterns");
    if (folder != nullptr) {
        // The images were just dropped, so every node must add its image again.
        for (int i = 0; i < folder->Count(); ++i) {
            if (auto* pattern = dynamic_cast<TCPat*>(folder->Item(i))) pattern->ForgetCompiled();
        }
    }
    const bool initialized = folder != nullptr && folder->Initialize();
    ReloadAllPatterns();
    return initialized;
}

}  // namespace varno
