// Start-up's page choice: the command line's page, the project's mainPage, or its first page.
#include "resources/project/StartupPage.h"

#include <filesystem>

#include "base/Path.h"
#include "resources/ResourceList.h"
#include "resources/SystemPath.h"
#include "resources/project/PrjManager.h"
#include "runtime/input/Keyboard.h"

namespace varno {

TStartupPage ChooseStartupPage(std::string_view programDir, const std::optional<std::string>& commandLinePage,
                               std::string_view defaultProject) {
    TStartupPage result;
    std::error_code error;
    // The command-line page counts only when it names an existing regular file; otherwise
    // result.page stays empty for now.
    if (commandLinePage && !commandLinePage->empty() &&
        std::filesystem::is_regular_file(HostPath(*commandLinePage), error)) {
        result.page = *commandLinePage;
    }
    TPrjManager& projects = PrjManager();
    // The default project is opened even when the command line chose the page, so the help file
    // and caption still come from it.
    projects.Open(ResolvePath(defaultProject, programDir));

    const std::string help = projects.GetParam("helpfile");
    if (!help.empty()) result.helpFile = help.find("http://") != std::string::npos ? help : ResolvePath(help, programDir);

    if (result.page.empty() && !projects.ProjectFile().empty()) {
        // The default project's directory is Usr under the program directory; a project
        // named on the command line keeps its pages beside it.
        const std::string usr = DirectoryOf(projects.ProjectFile());
        const std::string mainPage = projects.GetParam("mainPage");
        if (TResourceList* list = projects.PageFolder()) {
            if (!mainPage.empty()) {
                // A mainPage that is absent from the list leaves the page empty, and the
                // first-entry fallback is not tried.
                if (TResource* entry = list->FindChild(mainPage)) result.page = ResolvePath(entry->Src(), usr);
            } else {
                // The loop stops at the first entry with a non-empty Src.
                for (int i = 0; i < list->Count() && result.page.empty(); ++i) {
                    if (!list->Item(i)->Src().empty()) result.page = ResolvePath(list->Item(i)->Src(), usr);
                }
            }
        }
    }
    result.caption = ProjectCaption();
    return result;
}

std::string ProjectCaption() {
    const std::string caption = PrjManager().GetParam("title") + PrjManager().GetParam("version");
    // Title and version are joined with no separator, so "Game" and "1.0" give "Game1.0".
    return caption.empty() ? "Varno System" : caption;
}

void InstallProjectLayer() {
    // The lambda asks the manager at each call, so later parameter changes take effect; installing
    // again assigns an equivalent lambda.
    Keyboard().disableWhenInactive = [] { return PrjManager().DeactivationDisableKey(); };
}

}  // namespace varno
