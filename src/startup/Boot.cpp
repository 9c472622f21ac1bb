// The kernel boot: resources, compilation, native binding, kernel hash and modules, in their order.
#include "startup/Boot.h"

#include <memory>

#include "base/Error.h"
#include "compiler/CompilerHost.h"
#include "front/LexElem.h"
#include "front/ResultList.h"
#include "graphics/pattern/PatCache.h"
#include "graphics/pattern/PatternResources.h"
#include "resources/ClassCache.h"
#include "resources/GlobalValue.h"
#include "resources/ModuleRes.h"
#include "resources/PageHash.h"
#include "resources/ResourceList.h"
#include "resources/ResourceLoader.h"
#include "resources/ResourceTree.h"
#include "resources/SystemPath.h"
#include "resources/page/Page.h"
#include "resources/page/PageNatives.h"
#include "resources/page/PageState.h"
#include "resources/project/PrjManager.h"
#include "resources/project/StartupPage.h"
#include "runtime/Alias.h"
#include "runtime/Collector.h"
#include "runtime/Eval.h"
#include "runtime/Kernel.h"
#include "runtime/KernelClasses.h"
#include "runtime/Log.h"
#include "runtime/NativeRegistry.h"
#include "runtime/StringDestructor.h"
#include "runtime/RTTI.h"
#include "runtime/String.h"
#include "runtime/natives/ScriptRandom.h"
#include "startup/NativeTable.h"

namespace varno {
namespace {

// What boot found out about the kernel tree, kept for the run.
struct TBootState final : TKernelPart {
    std::int32_t hashCode = 0;
    std::vector<std::string> files;
};

TBootState& BootState() { return Kernel().part<TBootState>(); }

[[noreturn]] void Missing(const std::string& what) {
    throw EVarno("The kernel has no " + what + "; the system cannot start.");
}

TRTTI& RequireClass(const char* dottedName) {
    TRTTI* cls = FindClass(dottedName);
    if (cls == nullptr) Missing("class " + std::string(dottedName));
    return *cls;
}

void LogSizes() {
    // The sizes of the original host's records, kept as the texts the log has always shown.
    Log("TValue=8");
    Log("TVType=1");
    Log("TfObject=20");
    Log("Extended=10");
}

// From the kernel file to "Ready", with the layers installed; raises on any failure.
void BootTree() {
    TKernel& kernel = Kernel();
    TBootState& state = BootState();
    kernel.setRoot(LoadResourceFile(ResolvePath("kernel\\resource.varnores", ProgramDirectory())));

    TRTTI& object = RequireClass("classes.lang.Object");
    TRTTI& string = RequireClass("classes.lang.String");
    TRTTI& array = RequireClass("classes.lang.Array");
    TResourceList* globals = FindFolder("usrglobal");
    if (globals == nullptr) Missing("folder usrglobal");
    SetStringClass(&string);
    SetKernelClasses(&object, &array);
    SetGlobalFolder(globals);

    // The natives are known before the classes compile, so that a class loaded from a
    // cache file that cannot take them is compiled from its source instead.
    TNativeRegistry natives = NewNativeRegistry();
    RegisterBuiltNatives(natives);
    SetBootNatives(&natives);
    struct TBootNativesEnd {
        ~TBootNativesEnd() { SetBootNatives(nullptr); }
    } bootNativesEnd;

    Log("Compiling Kernel Resources..");
    kernel.root()->Initialize();
    RecordKernelPatterns();

    Log("Setting Native Interfaces..");
    // The array's element-list field is looked up and kept now that Array is compiled.
    SetKernelClasses(&object, &array);
    BindNatives(natives);
    SetKernelFreeBody(natives.find("classes.lang.String", "_free_body"));
    ProcessGlobals().currentProcess = nullptr;
    BindPageGeneration();

    TPageFileEnum files;
    kernel.root()->ForEach(files);
    state.files = files.Files();
    // The hash draws from the script's random generator and leaves it reseeded.
    std::uint32_t randomState = ScriptRandom().state();
    state.hashCode = files.HashSum(randomState);
    ScriptRandom().setState(randomState);

    LoadModules();
    InitModules();
    Log("Ready");
}

}  // namespace

void InstallHostLayers() {
    InstallCompiler();
    InstallResourceLayer();
    InstallPatternResources();
    InstallPageLayer();
    InstallProjectLayer();
    PageState().loadPatterns = LoadPagePatterns;
    TAlias::SetEnabled(true);
    SetParserCounters([](TStatistics& counts) {
        counts.gar = TLexElem::LiveCount();
        counts.resgar = TResultList::LiveCount();
    });
}

void Boot() {
    ShutdownKernel();
    Log("Welcome to Varno System Ver 1.23");
    Log("");
    Log("Starting System..");
    LogSizes();
    Log("Loading Enviroment Values");
    SetResourceBaseDir(ProgramDirectory());
    Log("Loading Modules..");
    Log("Loading Kernel Resources..");
    try {
        BootTree();
    } catch (...) {
        ShutdownKernel();
        throw;
    }
    SetReady(true);
}

void ShutdownKernel() {
    if (!Kernel().ownsRoot()) return;
    SetReady(false);
    Kernel().shutdownTree();
    ForgetPagesAndProject();
    // The cut images go with the tree, so that a new boot cuts its images afresh.
    PatCache().clear();
    SetGlobalFolder(nullptr);
    BootState() = {};
}

bool Booted() { return Kernel().ownsRoot(); }

std::int32_t KernelHashCode() { return BootState().hashCode; }

const std::vector<std::string>& KernelFiles() { return BootState().files; }

}  // namespace varno
