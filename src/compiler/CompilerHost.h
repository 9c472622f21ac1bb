// TCompilerHost: the compiler behind the runtime's upward compile calls (evaluation, class files).
#pragma once

#include "runtime/Kernel.h"
#include "runtime/Upcalls.h"

namespace varno {

// Compiles generated source against the resource tree's root and re-links code read from
// class files. It does not know where class sources live, so a class found uncompiled
// during initialization stays pending; the resource layer's host adds that (with the
// compiled-class cache). Stateless: the kernel context keeps one as a part.
class TCompilerHost : public ICompilerHost, public TKernelPart {
public:
    bool compileSource(TRTTI& cls, std::string_view text, bool report) override;
    void compileClass(TRTTI& cls) override;
    void relink(TCompiledInfo& code, TRTTI& cls) override;
};

// Installs the code generators (once per program) and makes the current context's
// compiler a TCompilerHost.
void InstallCompiler();

}  // namespace varno
