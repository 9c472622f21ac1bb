// The runtime's few calls upward, as interfaces that start-up installs in the kernel context.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "runtime/Forward.h"

namespace varno {

// The compiler as the runtime needs it. The runtime sits below the compiler; evaluation of
// generated source, classes found uncompiled during initialization and code read from
// class files reach it through this interface.
class ICompilerHost {
public:
    virtual ~ICompilerHost() = default;

    // Compiles text as the source of cls (a fresh class), showing errors when report is
    // set; true when compilation failed.
    virtual bool compileSource(TRTTI& cls, std::string_view text, bool report) = 0;

    // Compiles a class that an initialization pass found uncompiled (after Reset): from the
    // compiled-class cache when it can, else from its source, setting Compiled or
    // CompileFailed.
    virtual void compileClass(TRTTI& cls) = 0;

    // Makes a code block read from a class file valid in this process (re-linking);
    // raises when a name cannot be resolved.
    virtual void relink(TCompiledInfo& code, TRTTI& cls) = 0;
};

// The resource layer as the runtime's resource nodes need it.
class IResourceHost {
public:
    virtual ~IResourceHost() = default;

    // At the root, a one-part name beginning with "$" that is neither a child nor an
    // alias: the global variable of that name, made on first use; null when there is none.
    virtual TResource* findOrMakeGlobal(std::string_view name) = 0;

    // Fills node's script value with its wrapper object. A failure leaves it as it was.
    virtual void makeScriptObject(TResource& node) = 0;

    // Tells the script object of a node being destroyed ("onDestroy"); must not throw.
    virtual void destroyScriptObject(TResource& node) = 0;

    // Reads a resource text back as a new node without a parent (Clone); null when the
    // text holds no node.
    virtual std::unique_ptr<TResource> readResourceText(const std::string& text) = 0;

    // Sets the instance attribute name of the generator behind host to text (an empty
    // text removes it); false when host is not a generator.
    virtual bool setGeneratorAttribute(THostObject& host, std::string_view name, std::string_view text) = 0;

    // The markup line of a class node (its name, its source relative to the resource base
    // directory, its category), after indent.
    virtual std::string classLine(const TRTTI& cls, const std::string& indent) = 0;
};

// The side duties of every log line and report: one sequencer update, pending window
// messages during start-up, the busy mark, the loader's progress bar.
class IReportDuties {
public:
    virtual ~IReportDuties() = default;
    virtual void onReport() = 0;
};

}  // namespace varno
