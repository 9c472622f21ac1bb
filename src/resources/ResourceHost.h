// The resource layer behind the runtime's upward calls: "$" globals, script objects, clones, class compiles.
#pragma once

#include "compiler/CompilerHost.h"
#include "runtime/Kernel.h"
#include "runtime/Upcalls.h"

namespace varno {

// What a resource node of the runtime asks of the layer that reads and writes the tree.
// Stateless: the kernel context keeps one as a part.
class TResourceHost final : public IResourceHost, public TKernelPart {
public:
    TResource* findOrMakeGlobal(std::string_view name) override;
    void makeScriptObject(TResource& node) override;
    void destroyScriptObject(TResource& node) override;
    std::unique_ptr<TResource> readResourceText(const std::string& text) override;
    // No generators are made yet (pages come later): nothing is one.
    bool setGeneratorAttribute(THostObject& host, std::string_view name, std::string_view text) override;
    std::string classLine(const TRTTI& cls, const std::string& indent) override;
};

// The compiler with the resource layer's knowledge of class sources: a class found
// uncompiled during initialization is compiled from its source file, through the
// compiled-class cache.
class TResourceCompilerHost final : public TCompilerHost {
public:
    void compileClass(TRTTI& cls) override;
};

}  // namespace varno
