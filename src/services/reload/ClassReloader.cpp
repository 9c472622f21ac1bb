// Hot reload: watching class sources, compiling a changed one beside the running class, and
// swapping it in between frames.
#include "services/reload/ClassReloader.h"

#include <optional>
#include <system_error>

#include "base/Path.h"
#include "base/Text.h"
#include "compiler/Compiler.h"
#include "front/SourcePos.h"
#include "resources/ClassCache.h"
#include "resources/MarkupFile.h"
#include "resources/SystemPath.h"
#include "resources/page/PageState.h"
#include "resources/project/PrjManager.h"
#include "runtime/ClassSwap.h"
#include "runtime/Kernel.h"
#include "runtime/Log.h"
#include "runtime/RTTI.h"
#include "runtime/Resource.h"

namespace varno {
namespace {

// The watch list is made again every this many polls (and whenever the page changed), so
// that classes a page brings along are watched within a fraction of a second.
constexpr std::int64_t kRefreshPolls = 30;

std::filesystem::path SourceFile(const TRTTI& cls) { return HostPath(cls.Src()).lexically_normal(); }

// The classes whose sources are watched: reloadable and compiled, or failed at their load
// (a source put right compiles then).
std::vector<TRTTI*> WatchedClasses() {
    struct TCollect final : TResourceIterator {
        std::vector<TRTTI*> found;
        void Visit(TResource& node) override {
            auto* cls = dynamic_cast<TRTTI*>(&node);
            if (cls != nullptr && (cls->Compiled() || cls->CompileFailed()) && IsReloadable(*cls)) found.push_back(cls);
        }
    } collect;
    if (TResource* root = RootResource()) root->ForEach(collect);
    return collect.found;
}

std::string Join(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

// The file as people and editors name it, in the system's text.
std::string Shown(const std::filesystem::path& file) { return Utf8ToSjis(file.string()); }

// An error of a reload: shown as errors outside process runs are (a message box; standard
// error when headless), and kept as the outcome's message.
TReloadOutcome Failed(TReloadOutcome outcome, std::string text) {
    outcome.reloaded = false;
    outcome.message = std::move(text);
    ReportError(outcome.message, true);
    return outcome;
}

// What a swap did, as log lines.
std::string Describe(const TRTTI& cls, const TSwapResult& swap) {
    const std::string name = FullName(cls);
    std::string text = "Reloaded " + name;
    std::vector<std::string> parts;
    if (!swap.changedMethods.empty()) parts.push_back("changed " + Join(swap.changedMethods));
    if (!swap.addedMethods.empty()) parts.push_back("added " + Join(swap.addedMethods));
    if (!swap.addedMembers.empty()) parts.push_back("new members (null in live objects) " + Join(swap.addedMembers));
    std::vector<std::string> rebased;
    for (const TRTTI* sub : swap.rebased) rebased.push_back(FullName(*sub));
    if (!rebased.empty()) parts.push_back("subclasses updated " + Join(rebased));
    if (!parts.empty()) text += ": " + Join(parts);
    for (const std::string& member : swap.keptMembers) {
        text += "\n" + name + ": member " + member +
                " is gone from the source but stays in live objects until the project is opened again";
    }
    for (const std::string& method : swap.keptMethods) {
        text += "\n" + name + ": method " + method +
                " is gone from the source but stays callable until the project is opened again";
    }
    for (const std::string& native : swap.unboundNatives) {
        text += "\n" + name + ": native method " + native + " is not bound until the program starts again";
    }
    return text;
}

}  // namespace

bool IsReloadable(const TRTTI& cls) {
    const std::string& src = cls.Src();
    if (src.empty()) return false;
    if (IsWithin(src, ResolvePath("Kernel", ProgramDirectory()))) return false;
    const std::string& project = PrjManager().ProjectFile();
    if (!project.empty() && IsWithin(src, DirectoryOf(project))) return true;
    const std::string& page = PageState().currentDirectory;
    return !page.empty() && IsWithin(src, page);
}

TClassReloader::TClassReloader(std::unique_ptr<IFileWatcher> watcher) : m_watcher(std::move(watcher)) {
    Kernel().part<TInstanceReserve>().spareMembers = [](const TRTTI& cls) {
        return IsReloadable(cls) ? kSpareMembers : 0;
    };
}

TClassReloader::~TClassReloader() {
    if (TKernel::current() != nullptr) Kernel().part<TInstanceReserve>().spareMembers = {};
}

void TClassReloader::refreshWatchList() {
    std::vector<std::filesystem::path> files;
    for (const TRTTI* cls : WatchedClasses()) files.push_back(SourceFile(*cls));
    m_watcher->watch(files);
    m_pageFile = PageState().currentPageFile;
}

std::vector<TReloadOutcome> TClassReloader::poll() {
    if (m_polls++ % kRefreshPolls == 0 || PageState().currentPageFile != m_pageFile) {
        try {
            refreshWatchList();
        } catch (const std::exception& e) {
            Log(std::string("Hot reload: the watch list could not be made: ") + e.what());
        }
    }
    std::vector<TReloadOutcome> outcomes;
    for (const std::filesystem::path& file : m_watcher->changes()) {
        for (TReloadOutcome& outcome : reloadFile(file)) outcomes.push_back(std::move(outcome));
    }
    return outcomes;
}

std::vector<TReloadOutcome> TClassReloader::reloadFile(const std::filesystem::path& file) {
    const std::filesystem::path normal = file.lexically_normal();
    std::vector<TReloadOutcome> outcomes;
    for (TRTTI* cls : WatchedClasses()) {
        if (SourceFile(*cls) != normal) continue;
        try {
            outcomes.push_back(reloadClass(*cls, normal));
        } catch (const std::exception& e) {
            TReloadOutcome outcome;
            outcome.className = FullName(*cls);
            const std::string text = Shown(normal) + ": " + e.what();
            outcomes.push_back(Failed(std::move(outcome), text));
        }
    }
    return outcomes;
}

TReloadOutcome TClassReloader::reloadClass(TRTTI& cls, const std::filesystem::path& file) {
    const std::string name = FullName(cls);
    TReloadOutcome outcome;
    outcome.className = name;
    // 1. A file an editor is replacing may be missing for a moment: the rename that follows
    //    is noticed in its turn.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        outcome.message = Shown(file) + " is gone; " + name + " keeps its running code";
        Log(outcome.message);
        return outcome;
    }
    const std::string text = ReadTextFile(cls.Src());

    // 2. Compile beside the running class: a class of the same name, parent and source
    //    that is not in the tree, so that nothing running sees it until the swap.
    auto fresh = std::make_unique<TRTTI>(cls.Name(), cls.Src(), cls.Category());
    fresh->SetParent(cls.Parent());
    struct TDetach {
        TRTTI& node;
        ~TDetach() { node.SetParent(nullptr); }
    } detach{*fresh};
    Log("Reloading " + name);
    if (const std::optional<TCompileDiagnostic> diagnostic = CompileSource(*fresh, text, RootResource())) {
        const TLineColumn at = LineColumnAt(text, diagnostic->offset);
        return Failed(std::move(outcome), Shown(file) + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) +
                                              ": " + diagnostic->message + " (" + name +
                                              " keeps its running code)");
    }
    if (!fresh->Compiled()) {
        const TRTTI* super = fresh->SuperClass();
        return Failed(std::move(outcome), Shown(file) + ":1:1: the superclass " +
                                              (super != nullptr ? FullName(*super) : std::string()) +
                                              " is not compiled (" + name + " keeps its running code)");
    }
    // 3. The cache holds what the source compiles to, so that the next start runs it.
    StoreClassCache(*fresh);

    // 4. A class that failed at its load has nothing running: it compiles as loading does
    //    (from the cache just written), with the classes that waited for it.
    if (!cls.Compiled()) {
        cls.Reset();
        cls.SetCompileFailed(false);
        if (TResource* folder = cls.Parent()) folder->Initialize();
        else if (ICompilerHost* compiler = Kernel().compiler()) compiler->compileClass(cls);
        outcome.reloaded = cls.Compiled();
        outcome.message = (outcome.reloaded ? "Compiled " : "Not compiled: ") + name;
        Log(outcome.message);
        return outcome;
    }

    // 5. The swap.
    const TSwapResult swap = TClassSwap::Swap(cls, *fresh);
    if (!swap.swapped) {
        return Failed(std::move(outcome), Shown(file) + ":1:1: " + name + " is not reloaded: " +
                                              swap.refusal + " (it keeps its running code)");
    }
    outcome.reloaded = true;
    outcome.message = Describe(cls, swap);
    Log(outcome.message);
    return outcome;
}

}  // namespace varno
