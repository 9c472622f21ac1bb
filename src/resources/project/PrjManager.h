// TPrjManager: the open project: its file, page list, parameters, class and sound folders, and page requests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Kernel.h"

namespace varno {

class TResourceList;

// One per kernel context (PrjManager()). The project lives in the tree as the node
// "project": project.pages lists the pages (project itself when there is no such folder),
// project.params holds the parameters, project.classes and project.sounds the copies of
// the classes and sounds of the pages loaded so far.
class TPrjManager final : public TKernelPart {
public:
    const std::string& ProjectFile() const { return m_projectFile; }
    const std::string& CurrentPageName() const { return m_currentPageName; }
    std::int32_t ProjectHash() const { return m_projectHash; }
    // The files the project hash was taken over, in tree order.
    const std::vector<std::string>& ProjectFiles() const { return m_projectFiles; }

    // True unless the open project is the default.varnoprj of the page's directory.
    bool IsOtherProject(std::string_view pagePath) const;
    // Opens (creating it when missing) the default project of the page's directory and
    // lists its pages; nothing while a project of another file name is open.
    void OpenPageProject(std::string_view pagePath);
    // Opens the project file at path (relative to the current page directory); nothing
    // when there is no file there, and the previous project stays open.
    void Open(std::string_view path);
    void Close();
    // Forgets the project without touching the tree (which has gone already).
    void Forget();

    // Rebuilds the page list from the .cmml files of the project's directory, in name
    // order; the entry of pagePath becomes the current page.
    void ScanPages(std::string_view pagePath);
    void AddPage(std::string_view name, std::string_view file);
    void ClearPages();
    // The current page name becomes the name of the last page entry whose Src is the
    // current page file.
    void SetCurrentPageFromList();

    // "project.pages" when that folder exists, else "project".
    std::string PagesFolderName() const;
    std::string ParamsFolderName() const { return "project.params"; }
    TResourceList* PageFolder() const;
    // project.classes and project.sounds, created when missing; none (with a message)
    // without an open project.
    TResourceList* ClassFolder();
    TResourceList* SoundFolder();

    // Parameters by name (letter case ignored): "" when missing. SetParam adds a missing
    // parameter to project.params and applies it.
    std::string GetParam(std::string_view name) const;
    void SetParam(std::string_view name, std::string_view value);

    // A page change asked for by a script, carried out between frames.
    void RequestPage(std::string_view path, bool designMode);
    bool HasRequest() const { return !m_requestedPage.empty(); }
    void ProcessRequest();

    // The three switches the project's parameters set ("1" turns one on).
    bool DeactivationDisableKey() const { return m_deactivationDisableKey; }
    bool DeactivationPause() const { return m_deactivationPause; }
    bool DisablePause() const { return m_disablePause; }

    // Runs one frame at once after a request in design mode opened its page (the frame
    // loop installs it). Empty: the page's first frame waits for the next turn.
    std::function<void()> runOneFrame;

private:
    void applyParam(std::string_view name);
    void applyAllParams();

    std::string m_projectFile;
    std::string m_currentPageName;
    std::string m_requestedPage;
    bool m_requestedMode = false;
    std::int32_t m_projectHash = 0;
    std::vector<std::string> m_projectFiles;
    bool m_deactivationDisableKey = true;
    bool m_deactivationPause = false;
    bool m_disablePause = false;
};

TPrjManager& PrjManager();

// The four lines (each followed by CR LF) of a new project file.
std::string ProjectSkeletonText();

// The host's version as projects record it in savedVersion.
constexpr std::int32_t kHostVersion = 1230;

}  // namespace varno
