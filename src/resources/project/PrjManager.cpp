// The project manager: opening and closing project files, the page list, parameters and page requests.
#include "resources/project/PrjManager.h"

#include <chrono>
#include <charconv>
#include <filesystem>

#include "base/MessageBox.h"
#include "base/Path.h"
#include "resources/CustomResource.h"
#include "resources/GlobalValue.h"
#include "resources/MarkupFile.h"
#include "resources/PageHash.h"
#include "resources/ResourceList.h"
#include "resources/ResourceLoader.h"
#include "resources/ResourceTree.h"
#include "resources/SystemPath.h"
#include "resources/TagText.h"
#include "resources/page/Page.h"
#include "resources/page/PageState.h"
#include "runtime/CaseFold.h"
#include "runtime/Log.h"
#include "runtime/Messages.h"
#include "runtime/natives/ScriptRandom.h"

namespace varno {
namespace {

// OpenPageProject compares this name case-sensitively to tell a directory's own project from a
// project with any other file name.
constexpr std::string_view kDefaultProjectName = "default.varnoprj";

bool FileExists(std::string_view path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(HostPath(path), error);
}

// The last component of a system path.
std::string_view FileNameOf(std::string_view path) {
    // Only backslashes separate components: "C:\game\p1.cmml" gives "p1.cmml", and a path with no
    // backslash is returned whole.
    const std::size_t slash = path.find_last_of('\\');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string DefaultProjectOf(std::string_view pagePath) {
    // The project name is resolved against the page's directory, so a page in C:\game is paired
    // with default.varnoprj in C:\game.
    return ResolvePath(kDefaultProjectName, DirectoryOf(pagePath));
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        // Only ASCII letters are lowered; every other byte passes through unchanged.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// The integer at the start of text; 0 when it does not start with one.
std::int32_t LeadingInt(std::string_view text) {
    std::int32_t value = 0;
    // from_chars leaves value untouched when the text does not start with digits or the number
    // overflows, so both give 0: "1240b" gives 1240, while " 1240" or "+1240" give 0.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

bool IsPageEntry(const TResource& node) {
    const auto* custom = dynamic_cast<const TCustomResource*>(&node);
    // The tag comparison is case-sensitive.
    return custom != nullptr && custom->TagName() == "page";
}

std::string TickCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Steady-clock milliseconds are cut to 32 bits, so the text wraps after about 49.7 days.
    return std::to_string(static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
}

// The folder project.name, inserted empty when the project lacks it; none (and the
// message shown) when no project is open.
TResourceList* ProjectFolder(const std::string& name, std::string_view missingMessage) {
    const std::string path = "project." + name;
    // The folder is inserted only when the project node exists, so without a project FindFolder
    // finds nothing and the message is shown.
    if (FindResource(path) == nullptr && FindResource("project") != nullptr) {
        InsertByName(path, ReadResourceText("<resourcelist name=\"" + name + "\"></resourcelist>"));
    }
    TResourceList* folder = FindFolder(path);
    if (folder == nullptr) ShowMessage(missingMessage);
    return folder;
}

}  // namespace

TPrjManager& PrjManager() { return Kernel().part<TPrjManager>(); }

std::string ProjectSkeletonText() {
    return JoinLines({"<resourcelist name=\"project\">", " <resourcelist name=\"pages\">", " </resourcelist>",
                      "</resourcelist>"});
}

bool TPrjManager::IsOtherProject(std::string_view pagePath) const {
    return !SamePath(m_projectFile, DefaultProjectOf(pagePath));
}

void TPrjManager::OpenPageProject(std::string_view pagePath) {
    // Proceeds when no project is open or the open one is named default.varnoprj; a project with
    // another file name stays open.
    if (!m_projectFile.empty() && FileNameOf(m_projectFile) != kDefaultProjectName) return;
    const std::string file = DefaultProjectOf(pagePath);
    TPageState& pages = PageState();
    // Both flags are set before the write can fail, so a failed skeleton write still leaves them
    // set.
    pages.projectOpenedDuringLoad = true;
    pages.classesCompiled = false;
    if (!FileExists(file)) {
        // The directory is made writable before the skeleton is written into it.
        AddWritableRoot(DirectoryOf(file));
        if (!WriteFileBytes(HostPath(file), ProjectSkeletonText())) {
            ShowMessage(file + GetMsg(" Cannot be saved."));
            return;
        }
    }
    Open(file);
    if (FindResource("project.pages") == nullptr) Log("!?---");
    // ScanPages resolves pagePath against the project directory to pick the current page entry.
    ScanPages(pagePath);
}

void TPrjManager::Open(std::string_view pathGiven) {
    // A relative path resolves against the loaded page's directory, or against the program
    // directory before any page has loaded.
    const std::string& base = PageState().currentDirectory.empty() ? ProgramDirectory() : PageState().currentDirectory;
    const std::string path = ResolvePath(pathGiven, base);
    if (!FileExists(path)) return;
    // Switching projects first stops the running page and drops the script values the tree holds,
    // then deletes the old project node and its writable root.
    if (!m_projectFile.empty()) {
        StopPage();
        if (TResource* root = Kernel().root()) root->DropScriptValues();
        DeleteByName("project");
        RemoveWritableRoot(DirectoryOf(m_projectFile));
    }
    m_projectFile = path;
    m_currentPageName.clear();
    AddWritableRoot(DirectoryOf(path));
    {
        // The scope holds the project's directory while the linked file is added and ends with the
        // block.
        const TResourceBaseScope scope(DirectoryOf(path));
        AddByName(path, "project", TAddKind::LinkedFile);
    }

    TPageFileEnum files;
    if (TResource* project = FindResource("project")) project->ForEach(files);
    m_projectFiles = files.Files();
    // The hash is computed from the script random generator's state, and whatever state HashSum
    // leaves in randomState is written back to the generator.
    std::uint32_t randomState = ScriptRandom().state();
    m_projectHash = files.HashSum(randomState);
    ScriptRandom().setState(randomState);

    if (FindResource("project.params") == nullptr) AddByName("", "project.params", TAddKind::Folder);
    // Defaults are filled in only for missing parameters, before applyAllParams reads every
    // parameter into the switches.
    if (GetParam("commentID").empty()) SetParam("commentID", TickCount());
    if (GetParam("sound_stopOnPageLoad").empty()) SetParam("sound_stopOnPageLoad", "1");
    applyAllParams();
    // A project last saved by a later host keeps that number, and the user is warned.
    if (LeadingInt(GetParam("savedVersion")) > kHostVersion) {
        ShowMessage(GetMsg("This project will not run correctly. Download Latest Varno."));
    } else {
        // An empty or older savedVersion, e.g. "" or "1100", is rewritten as "1230"; "1240" would
        // have warned and been kept.
        SetParam("savedVersion", std::to_string(kHostVersion));
    }
}

void TPrjManager::Close() {
    // Unlike Forget, Close keeps the pending request, the file list and the hash.
    if (m_projectFile.empty()) return;
    DeleteByName("project");
    RemoveWritableRoot(DirectoryOf(m_projectFile));
    m_projectFile.clear();
    m_currentPageName.clear();
}

void TPrjManager::Forget() {
    // Only the writable root is undone; no tree node is looked up or deleted.
    if (!m_projectFile.empty()) RemoveWritableRoot(DirectoryOf(m_projectFile));
    m_projectFile.clear();
    m_currentPageName.clear();
    m_requestedPage.clear();
    m_projectFiles.clear();
    m_projectHash = 0;
}

std::string TPrjManager::PagesFolderName() const {
    return FindResource("project.pages") != nullptr ? "project.pages" : "project";
}

TResourceList* TPrjManager::PageFolder() const { return FindFolder(PagesFolderName()); }

void TPrjManager::ClearPages() {
    TResourceList* list = PageFolder();
    if (list == nullptr) return;
    // Without a pages folder the project itself is the list: its parameters, classes and
    // sounds are not pages and stay.
    const bool onlyEntries = SameText(PagesFolderName(), "project");
    const auto items = list->NewIterator();
    while (items->HasNext()) {
        TResource* node = items->Next();
        // With a project.pages folder every child is removed; otherwise only page entries are.
        if (!onlyEntries || IsPageEntry(*node)) items->Remove();
    }
}

void TPrjManager::ScanPages(std::string_view pagePath) {
    if (m_projectFile.empty()) return;
    const std::string dir = DirectoryOf(m_projectFile);
    ClearPages();
    const std::string current = ResolvePath(pagePath, dir);
    // Each .cmml file becomes an entry named "$page_" plus its base name, and AddPage may change
    // that name to keep it unique in the list.
    for (const std::string& entry : ListDirectory(dir + "\\*.cmml").Files) {
        const std::string name = "$page_" + BaseName(entry);
        AddPage(name, entry);
        // The match is by resolved path; when no file matches, m_currentPageName is left
        // unchanged.
        if (SameText(ResolvePath(entry, dir), current)) m_currentPageName = name;
    }
}

void TPrjManager::AddPage(std::string_view name, std::string_view file) {
    TResourceList* list = PageFolder();
    if (list == nullptr) return;
    const std::string unique = UniqueName(*list, name);
    list->AddChild(ReadResourceText(PageEntryText(unique, file)));
}

void TPrjManager::SetCurrentPageFromList() {
    TResourceList* list = PageFolder();
    if (list == nullptr) return;
    const std::string& page = PageState().currentPageFile;
    for (int i = 0; i < list->Count(); ++i) {
        TResource* node = list->Item(i);
        // Entries without a Src are skipped, and a later match overwrites an earlier one, so the
        // last match wins.
        if (!node->Src().empty() && SamePath(node->Src(), page)) m_currentPageName = node->Name();
    }
}

TResourceList* TPrjManager::ClassFolder() { return ProjectFolder("classes", "TPrjManager.getClassList :: !?"); }

TResourceList* TPrjManager::SoundFolder() { return ProjectFolder("sounds", "TPrjManager.getSoundList :: !?"); }

std::string TPrjManager::GetParam(std::string_view name) const {
    // An empty name gives "" without a lookup; a node of that name that is not a TfParam also
    // gives "".
    if (name.empty()) return {};
    const auto* param = dynamic_cast<const TfParam*>(FindResource(ParamsFolderName() + "." + std::string(name)));
    return param != nullptr ? param->ValueText() : std::string();
}

void TPrjManager::SetParam(std::string_view name, std::string_view value) {
    // A dotted name would build a path below a parameter, so it is refused along with the empty
    // name.
    if (name.empty() || name.find('.') != std::string_view::npos) return;
    const std::string dotted = ParamsFolderName() + "." + std::string(name);
    if (auto* param = dynamic_cast<TfParam*>(FindResource(dotted))) {
        param->SetValueText(std::string(value));
    } else if (FindResource(ParamsFolderName()) != nullptr && FindResource(dotted) == nullptr) {
        InsertByName(dotted, ReadResourceText(ParamLine("", name, value)));
    }
    // The switches are applied in every case, even when nothing was stored.
    applyParam(name);
}

void TPrjManager::applyParam(std::string_view name) {
    const std::string lower = Lower(name);
    bool* target = nullptr;
    if (lower == "deactivation_disablekey") target = &m_deactivationDisableKey;
    else if (lower == "deactivation_pause") target = &m_deactivationPause;
    else if (lower == "disable_pause") target = &m_disablePause;
    // Only the exact text "1" turns a switch on, while "true", "01" or a missing parameter turn it
    // off; names match regardless of ASCII case, so "Deactivation_Pause" sets the second switch.
    if (target != nullptr) *target = GetParam(name) == "1";
}

void TPrjManager::applyAllParams() {
    TResourceList* params = FindFolder(ParamsFolderName());
    if (params == nullptr) return;
    // Only parameters that are present are applied; a switch whose parameter is absent keeps its
    // current value, so deactivation_disablekey stays true in a fresh manager.
    for (int i = 0; i < params->Count(); ++i) applyParam(params->Item(i)->Name());
}

void TPrjManager::RequestPage(std::string_view path, bool designMode) {
    // A later request made before the frame ends replaces an earlier one.
    m_requestedPage = std::string(path);
    m_requestedMode = designMode;
}

void TPrjManager::ProcessRequest() {
    if (m_requestedPage.empty()) return;
    // The request is taken before the page opens, so that the new page may ask again.
    const std::string path = std::move(m_requestedPage);
    const bool design = m_requestedMode;
    // A moved-from string is valid but not guaranteed empty, so clear() makes HasRequest read
    // false.
    m_requestedPage.clear();
    if (design) {
        try {
            LoadPage(path);
        } catch (const std::exception& e) {
            ReportError(e.what(), true);
            return;
        }
        RestartDesign();
        if (runOneFrame) runOneFrame();
    } else {
        // Outside design mode the running page is stopped first, and RunPage loads the page and
        // shows its own errors.
        StopPage();
        RunPage(path);
    }
}

}  // namespace varno
