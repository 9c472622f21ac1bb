// Fuzzes the interpreter: the input is compiled as a class against the kernel, booted once
// per fuzzing process, and its class code runs as a process for a few small slices, so any
// byte code the compiler can produce, and any run-time error it can raise, reaches the
// dispatch loop. Between inputs the kernel is put back cheaply: the input's class goes, and
// the strings it left unreferenced give their texts back at once, so that memory is not
// held from one input to the next.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "base/Error.h"
#include "base/MessageBox.h"
#include "compiler/Compiler.h"
#include "runtime/Kernel.h"
#include "runtime/Messages.h"
#include "runtime/Object.h"
#include "runtime/Process.h"
#include "runtime/RTTI.h"
#include "runtime/Resource.h"
#include "runtime/ScriptMemory.h"
#include "runtime/String.h"
#include "startup/Boot.h"

#ifndef VARNO_SOURCE_DIR
#error "VARNO_SOURCE_DIR must name the source tree (its Kernel folder is booted)"
#endif

// A small quarantine: inputs free large string texts, and the default quarantine of 256 MiB
// holds on to them long after.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

// Texts an input may hold at once: a few inputs' worth below libFuzzer's RSS limit.
constexpr std::size_t kFuzzScriptMemory = std::size_t{256} << 20;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    using namespace varno;
    (void)new TKernel;  // the context of the whole fuzzing run
    std::freopen("/dev/null", "w", stdout);  // print() is the scripts' main occupation
    static varno::TSilentMessageBox silent;
    varno::InstallMessageBox(&silent);
    SetProgramDir(VARNO_SOURCE_DIR);
    InstallHostLayers();
    Boot();
    SetScriptMemoryLimit(kFuzzScriptMemory);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varno;
    const std::string source = "extends classes.lang.Object;" + std::string(reinterpret_cast<const char*>(data), size);
    static int serial = 0;  // a class that cannot be removed (a cycle keeps its instance) stays
    auto owned = std::make_unique<TRTTI>("Fuzz" + std::to_string(serial++), "");
    TRTTI& cls = *owned;
    RootResource()->AddChild(std::move(owned));
    try {
        if (!CompileSource(cls, source, RootResource()) && cls.Compiled()) {
            TfObject* object = NewInstance(cls);
            TProcess* process = TProcess::Create(*object);
            process->Pin();
            for (int slice = 0; slice < 4 && !process->halted(); ++slice) process->Run(2000);
            TProcess::Free(process);
            process->Unpin();
        }
    } catch (const EVarno&) {
    }
    try {
        // Strings dropped by the input still hold their texts until their blocks are
        // reused: destroy them now (their destructors free the texts).
        if (TRTTI* string = StringClass()) DestroyUnreferenced(*string);
        RootResource()->RemoveChild(&cls);
    } catch (const EVarno&) {
        // Instances still referenced (by a cycle no collector has broken): the class stays.
    }
    return 0;
}
