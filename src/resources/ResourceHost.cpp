// The resource layer's answers to the runtime's upward calls, each a direct call into this layer.
#include "resources/ResourceHost.h"

#include "resources/ClassCache.h"
#include "resources/ResourceLoader.h"
#include "resources/ResourceTree.h"
#include "resources/ScriptObjects.h"
#include "resources/SystemPath.h"
#include "resources/TagText.h"
#include "resources/page/Generator.h"
#include "runtime/RTTI.h"

namespace varno {

// Each method of this host forwards straight to the resource layer's free function of the same
// task.
TResource* TResourceHost::findOrMakeGlobal(std::string_view name) { return FindOrMakeGlobal(name); }

void TResourceHost::makeScriptObject(TResource& node) { MakeResourceScriptObject(node); }

void TResourceHost::destroyScriptObject(TResource& node) { DestroyResourceScriptObject(node); }

std::unique_ptr<TResource> TResourceHost::readResourceText(const std::string& text) { return ReadResourceText(text); }

std::string TResourceHost::classLine(const TRTTI& cls, const std::string& indent) {
    // The class's source path is written relative to the resource base directory.
    return ClassLine(indent, cls.Name(), RelativePath(cls.Src(), ResourceBaseDir()), cls.Category());
}

bool TResourceHost::setGeneratorAttribute(THostObject& host, std::string_view name, std::string_view text) {
    // A host object that is not a generator returns false, telling the caller the attribute was
    // not taken here.
    auto* generator = dynamic_cast<TGenerator*>(&host);
    if (generator == nullptr) return false;
    generator->SetInstAttr(name, text);
    return true;
}

// Compiling a class forwards to CompileClassNode.
void TResourceCompilerHost::compileClass(TRTTI& cls) { CompileClassNode(cls); }

}  // namespace varno
