// Opening, loading, running and stopping pages: the page file becomes the usr node and its Boot runs.
#pragma once

#include <string>
#include <string_view>

namespace varno {

// The eight lines (each followed by CR LF) of a new, empty page file.
std::string PageSkeletonText();

// The host's command to open a page: a missing file is first created with the skeleton
// (only below a writable directory), then LoadPage, then RunCurrentPage. Errors are shown;
// nothing here throws.
void OpenPage(std::string_view path);

// Reads the page file into the tree as usr, opens its project when needed, compiles the
// project's classes and the page's patterns. False when the file is missing (shown, and
// the page-not-ready flag set) or the page has no usr.patterns. Raises what compiling or
// reading raises ("Initialization Failed", EMarkupError ...).
bool LoadPage(std::string_view path);

// RunPage with the Src of usr, when usr exists.
void RunCurrentPage();

// Loads path and runs its Boot's "execute" as the root process. Errors are shown.
void RunPage(std::string_view path);

// Runs the loaded page again, in design mode ("design"). Errors are shown.
void RestartDesign();

// Empties the sprite list and destroys the root process; the root object goes too.
void StopPage();

// The generated page program's file for the current page: Temp\i123_....varno.
std::string PageProgramFile();

// The native generate of classes.lang.Boot: builds the page program file when it is
// missing, then compiles it (without showing errors) and runs it to completion.
void GeneratePage();

// After the tree went down: no page and no project are open any more (the installed hooks
// stay).
void ForgetPagesAndProject();

// Makes the tag table read generators, lets the keyboard ask the design mode. Calling it
// again changes nothing.
void InstallPageLayer();

}  // namespace varno
