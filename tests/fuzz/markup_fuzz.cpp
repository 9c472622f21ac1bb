// Fuzzes both resource-markup readers, the writer and the building of resource nodes:
// whatever the bytes, reading must end, an element that was read must write and read back
// without fault, and building its nodes must give nodes or errors, never a crash. Nodes are
// built against tests/fuzz/links, so that link tags reach the small files there (which
// link to each other, in a cycle too, and to files that are missing).
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/Error.h"
#include "base/MessageBox.h"
#include "resources/ResourceLoader.h"
#include "resources/SGML.h"
#include "runtime/Kernel.h"
#include "runtime/Resource.h"

#ifndef VARNO_SOURCE_DIR
#error "VARNO_SOURCE_DIR must name the source tree (its tests/fuzz/links folder is linked to)"
#endif

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)new varno::TKernel;  // the context of the whole fuzzing run
    static varno::TSilentMessageBox silent;
    varno::InstallMessageBox(&silent);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varno;
    const std::string text(reinterpret_cast<const char*>(data), size);  // zero-terminated copy

    const char* cursor = text.c_str();
    if (auto element = TSGML::ScanElement(cursor)) {
        const std::string written = element->WriteElement();
        const char* again = written.c_str();
        (void)TSGML::ScanElement(again);
        try {
            (void)BuildResource(*element, VARNO_SOURCE_DIR "/tests/fuzz/links");
        } catch (const EVarno&) {
        }
    }
    cursor = text.c_str();
    try {
        (void)TSGML::ParseElement(cursor);
    } catch (const EVarno&) {
    }
    return 0;
}
