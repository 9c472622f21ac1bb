// Pages: the skeleton file, loading a page into usr, running its Boot, stopping it, and the page program.
#include "resources/page/Page.h"

#include <filesystem>

#include "base/Error.h"
#include "base/MessageBox.h"
#include "base/Path.h"
#include "resources/MarkupFile.h"
#include "resources/PageHash.h"
#include "resources/ResourceList.h"
#include "resources/ResourceLoader.h"
#include "resources/ResourceTree.h"
#include "resources/SystemPath.h"
#include "resources/page/Generator.h"
#include "resources/page/PageProgram.h"
#include "resources/page/PageState.h"
#include "resources/project/PrjManager.h"
#include "runtime/Alias.h"
#include "runtime/Eval.h"
#include "runtime/Log.h"
#include "runtime/Messages.h"
#include "runtime/Object.h"
#include "runtime/Process.h"
#include "runtime/RTTI.h"
#include "runtime/ValueOps.h"
#include "runtime/input/Keyboard.h"
#include "runtime/natives/ScriptRandom.h"

namespace varno {
namespace {

bool FileExists(std::string_view path) {
    std::error_code error;
    // The error_code overload makes an unreadable or missing path give false instead of throwing,
    // and an empty path is rejected before HostPath is called.
    return !path.empty() && std::filesystem::is_regular_file(HostPath(path), error);
}

// Reports an error of a page operation the way errors outside process runs are shown.
void ShowPageError(const std::exception& e) { ReportError(e.what(), true); }

// The hash code of a file, drawing from the script's random generator as scripts see it.
std::int32_t HashOf(std::string_view path) {
    // The script random generator's state is passed through PageHashCode and the advanced state is
    // stored back, so the draws made for the hash change what scripts draw next.
    std::uint32_t state = ScriptRandom().state();
    const std::int32_t hash = PageHashCode(path, state);
    ScriptRandom().setState(state);
    return hash;
}

// Copies into folder a clone of every child of source whose name folder lacks; true when
// anything was added.
bool CopyMissing(TResourceList& source, TResourceList& folder) {
    bool added = false;
    for (int i = 0; i < source.Count(); ++i) {
        TResource* child = source.Item(i);
        // Children whose names the folder already has are kept as they are, not replaced. A child
        // whose Clone returns null is skipped and does not count as added.
        if (folder.FindChild(child->Name()) != nullptr) continue;
        if (std::unique_ptr<TResource> copy = child->Clone()) {
            folder.AddChild(std::move(copy));
            added = true;
        }
    }
    return added;
}

// Makes sure usr.global exists and holds $screenWidth and $screenHeight.
void EnsurePageGlobals() {
    TResource* usr = FindResource("usr");
    if (usr == nullptr) return;
    if (FindResource("usr.global") == nullptr) {
        // The skeleton has no global folder, so an empty one is created here before the two screen
        // globals are added.
        InsertByName("usr.global", ReadResourceText("<resourcelist name=\"global\"></resourcelist>"));
    }
    TResource* globals = FindResource("usr.global");
    if (globals == nullptr) return;
    for (const char* name : {"$screenWidth", "$screenHeight"}) {
        if (globals->FindChild(name) != nullptr) continue;
        // Each missing global gets an empty value. Existing ones, with whatever value they hold,
        // are left untouched.
        globals->AddChild(ReadResourceText("<globalvalue name=\"" + std::string(name) + "\" value=\"\">"));
    }
}

// The host's profiler, for the page-loading sections; none outside a run.
IProfiler* Profiler() { return Kernel().host().profiler; }

void BusyMark(bool on) {
    // busyMark is an optional callback, so with none set the busy mark is simply not shown.
    if (PageState().busyMark) PageState().busyMark(on);
}

// Starts the root process on a new instance of Boot, running method.
bool StartRoot(const char* method) {
    TPageState& state = PageState();
    TRTTI* boot = FindClass("Boot");
    // Nothing starts unless the page's classes compiled and Boot itself is compiled; callers use
    // the false result to leave designMode unchanged.
    if (!state.classesCompiled || boot == nullptr || !boot->Compiled()) return false;
    TfObject* object = NewInstance(*boot);
    // The Boot instance is kept in rootObject, and releaseScriptValues nulls it when the page
    // stops.
    SetObject(state.rootObject, object);
    TProcess* process = TProcess::Create(*object, {}, method);
    Kernel().setRootProcess(process);
    // pageRoot records which root process this page started, so that releaseScriptValues frees
    // only that one.
    state.pageRoot = process;
    return true;
}

}  // namespace

void TPageState::releaseScriptValues() {
    // Only a root process the page started is the page's to free.
    if (TProcess* root = Kernel().rootProcess(); root != nullptr && root == pageRoot) {
        Kernel().setRootProcess(nullptr);
        TProcess::Free(root);
    }
    pageRoot = nullptr;
    SetNull(rootObject);
}

TPageState& PageState() { return Kernel().part<TPageState>(); }

std::string PageSkeletonText() {
    // The skeleton holds only patterns, classes and gen. The global folder is added by
    // EnsurePageGlobals once the page is loaded.
    return JoinLines({
        "<resourcelist name=\"usr\">",
        " <resourcelist name=\"patterns\">",
        " </resourcelist>",
        " <resourcelist name=\"classes\">",
        " </resourcelist>",
        " <resourcelist name=\"gen\">",
        " </resourcelist>",
        "</resourcelist>",
    });
}

void StopPage() {
    // Sprites are cleared only when the host has a screen.
    if (IScreen* screen = Kernel().host().screen) screen->clearSprites();
    PageState().releaseScriptValues();
}

bool LoadPage(std::string_view pathGiven) {
    TPageState& state = PageState();
    const TProfileScope timed(Profiler(), TProfileSection::PageLoad);
    BusyMark(true);
    // A relative path is resolved against the base directory in force before this load, because
    // the base is switched to the page's directory just below and stays there.
    const std::string path = ResolvePath(pathGiven, ResourceBaseDir());
    if (!FileExists(path)) {
        ShowMessage(path + GetMsg(" does not exist."));
        // A missing file leaves the current page and the base directory unchanged and only marks
        // the page as not ready.
        state.pageNotReady = true;
        return false;
    }
    state.currentPageFile = path;
    state.currentDirectory = DirectoryOf(path);
    SetResourceBaseDir(state.currentDirectory);
    Log("Loading Page " + path);

    TPrjManager& projects = PrjManager();
    // The flag is reset for this load and read in the catch below, so a load that fails after a
    // project was opened forces the project open again on the next load.
    state.projectOpenedDuringLoad = false;
    // A running page goes before its tree does, whichever project the new page belongs to.
    StopPage();
    // forceProjectOpen carries a failed load's request over to this one, and it is cleared whether
    // or not the project opens.
    if (state.forceProjectOpen || projects.IsOtherProject(path)) projects.OpenPageProject(path);
    state.forceProjectOpen = false;
    try {
        projects.SetCurrentPageFromList();

        // Aliases stay disabled only while usr is deleted and read again, and they are enabled
        // again on both the normal path and the exception path.
        TAlias::SetEnabled(false);
        try {
            {
                const TProfileScope removing(Profiler(), TProfileSection::RemovePage);
                DeleteByName("usr");
            }
            const TProfileScope reading(Profiler(), TProfileSection::ReadPage);
            AddByName(path, "usr", TAddKind::LinkedFile);
        } catch (...) {
            TAlias::SetEnabled(true);
            throw;
        }
        TAlias::SetEnabled(true);

        TResourceList* classes = projects.ClassFolder();
        if (auto* pageClasses = FindFolder("usr.classes"); pageClasses != nullptr && classes != nullptr) {
            // Page classes go into the project's class folder only under names the folder lacks,
            // so classes already there keep priority.
            CopyMissing(*pageClasses, *classes);
        }
        if (auto* pageSounds = FindFolder("usr.sounds"); pageSounds != nullptr) {
            TResourceList* sounds = projects.SoundFolder();
            // $_soundAdded is set to 1 only when at least one sound was actually copied.
            if (sounds != nullptr && CopyMissing(*pageSounds, *sounds)) SetGlobal("$_soundAdded", TValue::Int(1));
        }

        // Cleared first, so a throw from Initialize leaves the classes marked as not compiled.
        state.classesCompiled = false;
        {
            const TProfileScope compiling(Profiler(), TProfileSection::InitPageClasses);
            state.classesCompiled = classes != nullptr && classes->Initialize();
        }

        bool result = false;
        const TProfileScope cutting(Profiler(), TProfileSection::CutPatterns);
        // A loadPatterns hook, when set, replaces initializing usr.patterns. The return value
        // reflects only this pattern step.
        if (state.loadPatterns) {
            result = state.loadPatterns();
        } else if (TResource* patterns = FindResource("usr.patterns")) {
            result = patterns->Initialize();
        }

        EnsurePageGlobals();
        // pageNotReady is cleared only when the classes compiled, whatever the pattern result.
        if (state.classesCompiled) state.pageNotReady = false;
        return result;
    } catch (...) {
        if (state.projectOpenedDuringLoad) state.forceProjectOpen = true;
        throw;
    }
}

void RunPage(std::string_view path) {
    TPageState& state = PageState();
    try {
        Log("---LoadPage--");
        LoadPage(path);
        Log("--/LoadPage--");
        // designMode turns false only when Boot actually starts with execute.
        if (StartRoot("execute")) state.designMode = false;
    } catch (const std::exception& e) {
        ShowPageError(e);
    }
    // This runs after both success and error, balancing the BusyMark(true) made inside LoadPage.
    BusyMark(false);
}

void RunCurrentPage() {
    // The usr folder's Src is the page file it was read from, so the current page is loaded and
    // run again from disk.
    if (TResource* usr = FindResource("usr")) RunPage(usr->Src());
}

void RestartDesign() {
    TPageState& state = PageState();
    BusyMark(false);
    // The running page is stopped before Boot starts again with design. The tree is not reloaded.
    StopPage();
    try {
        if (StartRoot("design")) {
            state.designMode = true;
            if (state.designStarted) state.designStarted();
        }
    } catch (const std::exception& e) {
        ShowPageError(e);
    }
}

void OpenPage(std::string_view pathGiven) {
    const std::string path = ResolvePath(pathGiven, ResourceBaseDir());
    try {
        if (!FileExists(path)) {
            const std::string& project = PrjManager().ProjectFile();
            // A path below the open project's directory may be created even when it lies outside
            // every writable root.
            const bool inProject = !project.empty() && IsWithin(path, DirectoryOf(project));
            if (!IsWritablePath(path) && !inProject) {
                ShowMessage(path + GetMsg(" Cannot be saved."));
                return;
            }
            // Missing parent directories are created first, then a new page gets the skeleton
            // text.
            std::filesystem::create_directories(HostPath(ParentDir(path)));
            if (!WriteFileBytes(HostPath(path), PageSkeletonText())) throw EVarno(path + " Cannot be saved.");
        }
        LoadPage(path);
        if (IWindowChrome* chrome = Kernel().host().chrome) chrome->setCaption(TWindowKind::Loader, path);
    } catch (const std::exception& e) {
        ShowPageError(e);
        return;
    }
    // The page runs only when the load did not throw; RunPage reloads it from usr's Src.
    RunCurrentPage();
}

// The file is the cache name of the current page, built with the prefix "i123_", with ".varno"
// added.
std::string PageProgramFile() { return TempName(PageState().currentPageFile, "i123_") + ".varno"; }

void GeneratePage() {
    TPageState& state = PageState();
    const std::string file = PageProgramFile();
    // A cached program is reused whenever the file exists; it is rebuilt from usr only when it is
    // missing.
    if (!FileExists(file)) {
        Log(GetMsg("Page Reconstruction"));
        TResource* usr = FindResource("usr");
        if (usr == nullptr) return;
        const std::string text = BuildPageProgram(*usr, HashOf(state.currentPageFile));
        // When the program cannot be saved, the text just built is evaluated directly, so the page
        // still runs this time.
        if (!WriteFileBytes(HostPath(file), text)) {
            Log(file + " Cannot be saved.");
            EvalNamed(text, "eval", TEvalErrors::Silent);
            return;
        }
    }
    EvalNamed(ReadTextFile(file), "eval", TEvalErrors::Silent);
}

void ForgetPagesAndProject() {
    TPageState& state = PageState();
    // The page's root process and root object are released before the path and flags are reset to
    // their start-up values.
    state.releaseScriptValues();
    state.currentPageFile.clear();
    state.currentDirectory.clear();
    state.designMode = true;
    state.classesCompiled = false;
    state.pageNotReady = true;
    state.projectOpenedDuringLoad = false;
    state.forceProjectOpen = false;
    PrjManager().Forget();
}

void InstallPageLayer() {
    InstallGeneratorResources();
    // The keyboard sees design mode only while a root process exists, so a stopped page is never
    // treated as being in design mode.
    Keyboard().designMode = [] { return PageState().designMode && Kernel().rootProcess() != nullptr; };
}

}  // namespace varno
