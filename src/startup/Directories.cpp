// Where a run keeps its files: the program directory's own layout, or the user's directories for an installed copy.
#include "startup/Directories.h"

#include <cstdio>

#include "base/Path.h"
#include "base/Text.h"
#include "resources/SystemPath.h"
#include "runtime/Kernel.h"
#include "runtime/Log.h"
#include "runtime/Messages.h"
#include "startup/Settings.h"

namespace varno {
namespace fs = std::filesystem;
namespace {

// Kept as a kernel part: dirs stays empty until SetUpDirectories or RunDirectories chooses it, and
// projectRoot holds ProjectRootDirectory's answer once it has been decided.
struct TDirectoriesState final : TKernelPart {
    std::optional<TUserDirs> dirs;
    std::optional<std::string> projectRoot;  // a system path, once decided
};

TDirectoriesState& State() { return Kernel().part<TDirectoriesState>(); }

}  // namespace

// A --root path is made absolute against the current working directory. Without one, the search
// starts from the executable's directory.
void LocateProgramDir(const std::optional<fs::path>& root) {
    SetProgramDir(root ? fs::absolute(*root) : FindProgramDir(ExecutableDir()));
}

void SetUpDirectories() {
    TDirectoriesState& state = State();
    const fs::path programDir = ProgramDir();
    // Whether the program directory can be written decides the layout. The XDG variables come from
    // this process's environment.
    state.dirs = ChooseUserDirs(programDir, IsWritableDir(programDir), TXdgEnvironment::FromProcess());
    // Dropped so that the next ProjectRootDirectory decides again against the newly chosen
    // directories.
    state.projectRoot.reset();
    const TUserDirs& dirs = *state.dirs;
    if (dirs.layout == TDirLayout::UserDirs) {
        SetTempDirectory(SystemPath(dirs.cacheDir));
        // A failed seeding is only reported. The settings are still loaded below from
        // dirs.settingsFile, which then loads as empty.
        if (!SeedSettingsFile(HostPath("Kernel\\Cookies.ini", programDir), dirs.settingsFile)) {
            std::fprintf(stderr, "varno: cannot write the settings store %s\n", dirs.settingsFile.c_str());
        }
        Log("Program directory " + SystemPath(programDir) + " is read-only: caches in " + SystemPath(dirs.cacheDir) +
            ", settings in " + SystemPath(dirs.settingsFile) + ", projects in " + SystemPath(dirs.projectRoot));
    } else {
        // The program directory's own layout keeps the default temporary directory.
        SetTempDirectory({});
    }
    Settings().LoadFile(dirs.settingsFile);
}

const TUserDirs& RunDirectories() {
    TDirectoriesState& state = State();
    // Before SetUpDirectories this assumes a writable program directory and no XDG variables,
    // which gives its own layout. The result is kept, so later calls reuse it.
    if (!state.dirs) state.dirs = ChooseUserDirs(ProgramDir(), true, {});
    return *state.dirs;
}

std::string ProjectRootDirectory() {
    TDirectoriesState& state = State();
    if (state.projectRoot) return *state.projectRoot;
    const TUserDirs& dirs = RunDirectories();
    fs::path root = dirs.projectRoot;
    if (dirs.layout == TDirLayout::UserDirs) {
        // An empty result means the copy succeeded. Any other text is the reason it failed.
        const std::string failed = SeedProjectCopy(HostPath("Usr", dirs.programDir), dirs.projectRoot / "Usr");
        if (!failed.empty()) {
            std::fprintf(stderr, "varno: %s; the shipped project opens read-only\n", failed.c_str());
            root = dirs.programDir;
        }
    }
    // Cached even after the fallback, so the copy is tried at most once until SetUpDirectories
    // resets it.
    state.projectRoot = SystemPath(root);
    return *state.projectRoot;
}

}  // namespace varno
