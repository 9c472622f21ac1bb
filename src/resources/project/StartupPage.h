// The start-up's choice of the first page and of the window caption, from the default project.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varno {

struct TStartupPage {
    std::string page;      // the page file to open; empty: none
    std::string caption;   // the main window's caption
    std::string helpFile;  // the project's help file, resolved; empty: none
};

// Opens defaultProject with the project manager (nothing when it is missing) and chooses
// the start-up page: commandLinePage when it names an existing file; else the project's
// "mainPage" entry of its page list (none when the list lacks it); else the first entry.
// Entries resolve against the project file's directory (programDir\Usr for the default
// project; defaultProject may also be an absolute path to another project). programDir
// is the directory that holds Usr (for an installed copy, the user's copy of it); the
// help file resolves against it too. The caption is the project's title and version
// joined, or "Varno System" when both are empty.
TStartupPage ChooseStartupPage(std::string_view programDir, const std::optional<std::string>& commandLinePage,
                               std::string_view defaultProject);

// The caption of the project open now (after the start-up page has opened, which may
// have opened its own project).
std::string ProjectCaption();

// Makes the keyboard ask the project's deactivation_disablekey switch. Calling it again
// changes nothing.
void InstallProjectLayer();

}  // namespace varno
