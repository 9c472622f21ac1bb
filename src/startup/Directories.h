// The directories of a run: the program directory found from the executable, and where its caches, settings and default project lie.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/UserDirs.h"

namespace varno {

// Sets the program directory: root (from --root) when given, else the one found from the
// executable's own path (FindProgramDir: next to it, or the installed share/varno).
// Creates nothing.
void LocateProgramDir(const std::optional<std::filesystem::path>& root);

// Chooses the layout for the program directory (ChooseUserDirs: a read-only one sends the
// writable things to the user's directories), points the caches at their directory,
// gives the user a settings store on the first start of an installed copy, and loads the
// settings store. With verbose logging, says where each lies.
void SetUpDirectories();

// The directories chosen by SetUpDirectories (before it: the program directory's layout).
const TUserDirs& RunDirectories();

// The directory that holds Usr\ with the default project, as a system path. For an
// installed copy the shipped project is copied there the first time this is asked on the
// first start; when that copy fails, the shipped (read-only) project is used and the
// reason goes to standard error.
std::string ProjectRootDirectory();

}  // namespace varno
