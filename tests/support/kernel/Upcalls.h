// Fakes of the runtime's upward interfaces, installed in the kernel context for one scope.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/Kernel.h"
#include "runtime/Upcalls.h"

namespace varno::test {

// Each operation calls the function a test set; an operation left unset goes to the
// interface the context had before (next), or does what an absent layer does.
class TFakeCompiler final : public ICompilerHost {
public:
    ICompilerHost* next = nullptr;
    std::function<bool(TRTTI&, std::string_view, bool)> onSource;
    std::function<void(TRTTI&)> onClass;
    std::function<void(TCompiledInfo&, TRTTI&)> onRelink;

    bool compileSource(TRTTI& cls, std::string_view text, bool report) override {
        if (onSource) return onSource(cls, text, report);
        return next != nullptr ? next->compileSource(cls, text, report) : true;
    }
    void compileClass(TRTTI& cls) override {
        if (onClass) onClass(cls);
        else if (next != nullptr) next->compileClass(cls);
    }
    void relink(TCompiledInfo& code, TRTTI& cls) override {
        if (onRelink) onRelink(code, cls);
        else if (next != nullptr) next->relink(code, cls);
    }
};

class TFakeResourceHost final : public IResourceHost {
public:
    IResourceHost* next = nullptr;
    std::function<TResource*(std::string_view)> onGlobal;
    std::function<void(TResource&)> onMake;
    std::function<void(TResource&)> onDestroy;
    std::function<std::string(const TRTTI&, const std::string&)> onClassLine;
    std::function<bool(THostObject&, std::string_view, std::string_view)> onGeneratorAttribute;

    TResource* findOrMakeGlobal(std::string_view name) override {
        if (onGlobal) return onGlobal(name);
        return next != nullptr ? next->findOrMakeGlobal(name) : nullptr;
    }
    void makeScriptObject(TResource& node) override {
        if (onMake) onMake(node);
        else if (next != nullptr) next->makeScriptObject(node);
    }
    void destroyScriptObject(TResource& node) override {
        if (onDestroy) onDestroy(node);
        else if (next != nullptr) next->destroyScriptObject(node);
    }
    std::unique_ptr<TResource> readResourceText(const std::string& text) override {
        return next != nullptr ? next->readResourceText(text) : nullptr;
    }
    std::string classLine(const TRTTI& cls, const std::string& indent) override {
        if (onClassLine) return onClassLine(cls, indent);
        return next != nullptr ? next->classLine(cls, indent) : std::string();
    }
    bool setGeneratorAttribute(THostObject& host, std::string_view name, std::string_view text) override {
        if (onGeneratorAttribute) return onGeneratorAttribute(host, name, text);
        return next != nullptr && next->setGeneratorAttribute(host, name, text);
    }
};

class TFakeDuties final : public IReportDuties {
public:
    std::function<void()> onDuties;  // unset: nothing
    void onReport() override {
        if (onDuties) onDuties();
    }
};

// Saves the context's upward interfaces and restores them at the end of the scope; the
// accessors install a fake in place of the context's interface on first use.
class TUpcallScope {
public:
    TUpcallScope()
        : m_compiler(Kernel().compiler()), m_resources(Kernel().resourceHost()), m_duties(Kernel().reportDuties()) {}
    ~TUpcallScope() {
        Kernel().setCompiler(m_compiler);
        Kernel().setResourceHost(m_resources);
        Kernel().setReportDuties(m_duties);
    }
    TUpcallScope(const TUpcallScope&) = delete;
    TUpcallScope& operator=(const TUpcallScope&) = delete;

    TFakeCompiler& compiler() {
        if (Kernel().compiler() != &m_fakeCompiler) {
            m_fakeCompiler.next = Kernel().compiler();
            Kernel().setCompiler(&m_fakeCompiler);
        }
        return m_fakeCompiler;
    }
    TFakeResourceHost& resources() {
        if (Kernel().resourceHost() != &m_fakeResources) {
            m_fakeResources.next = Kernel().resourceHost();
            Kernel().setResourceHost(&m_fakeResources);
        }
        return m_fakeResources;
    }
    TFakeDuties& duties() {
        Kernel().setReportDuties(&m_fakeDuties);
        return m_fakeDuties;
    }
    // Takes the interfaces away, as when their layers are not there.
    void removeCompiler() { Kernel().setCompiler(nullptr); }
    void removeResources() { Kernel().setResourceHost(nullptr); }

private:
    ICompilerHost* m_compiler;
    IResourceHost* m_resources;
    IReportDuties* m_duties;
    TFakeCompiler m_fakeCompiler;
    TFakeResourceHost m_fakeResources;
    TFakeDuties m_fakeDuties;
};

}  // namespace varno::test
