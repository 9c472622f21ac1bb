// The System natives: the host program's version, locale, frame rate, stack size and end.
#include "startup/SystemNatives.h"

#include <spawn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "base/Path.h"
#include "resources/SystemPath.h"
#include "runtime/FrameLoop.h"
#include "runtime/Kernel.h"
#include "runtime/Messages.h"
#include "runtime/NativeContract.h"
#include "runtime/NativeRegistry.h"
#include "runtime/ValueOps.h"

// Passed to posix_spawn so the started program inherits this process's environment.
extern char** environ;

namespace varno {
namespace {

// A window layer's close takes over. Headless, every C stream is flushed and _Exit ends the
// process without destructors or atexit handlers.
void CloseMainWindow() {
    if (const auto close = SystemHost().closeMainWindow) {
        close();
        return;
    }
    std::fflush(nullptr);
    std::_Exit(0);  // the window's close ends the program at once, without running scripts
}

// argv[0] is the file itself. The child is not waited for, and only whether it could be started is
// returned.
bool SpawnProgram(const std::string& hostFile) {
    char* argv[] = {const_cast<char*>(hostFile.c_str()), nullptr};
    pid_t pid = 0;
    return posix_spawn(&pid, hostFile.c_str(), nullptr, nullptr, argv, environ) == 0;
}

void NativeSystemExit(TValue*, std::int32_t, std::int32_t) { CloseMainWindow(); }

// The IDE is started only when Varno.exe exists in the program directory. The program closes
// whether it started or not, and the start callback's result is ignored.
void NativeSystemOpenIDE(TValue*, std::int32_t, std::int32_t) {
    const std::filesystem::path ide = HostPath(ResolvePath("Varno.exe", ProgramDirectory()));
    std::error_code error;
    if (std::filesystem::is_regular_file(ide, error)) {
        if (const auto start = SystemHost().startProgram) start(ide.string());
        else SpawnProgram(ide.string());
    }
    CloseMainWindow();
}

void NativeSystemEditCode(TValue*, std::int32_t, std::int32_t) {}

// Scripts see 1230 for version 1.23.
void NativeSystemVersion(TValue* slot, std::int32_t, std::int32_t) { SetInt(*slot, kSystemVersion); }

void NativeSystemLocale(TValue* slot, std::int32_t, std::int32_t) {
    SetString(*slot, GetMsg("locale"));
}

void NativeSystemSetStackSize(TValue* slot, std::int32_t argCount, std::int32_t) {
    if (argCount < 1) return;
    // The first argument becomes the stack size of processes created later. Without an argument
    // nothing changes.
    ProcessGlobals().defaultStackSize = ToInt(*NativeArg(slot, 1));
}

void NativeSystemSetFrameRate(TValue* slot, std::int32_t argCount, std::int32_t) {
    if (argCount < 1) return;
    const std::int32_t period = ToInt(*NativeArg(slot, 1));
    // The second argument, the frame-skip cap, is optional and counts as 0 when absent.
    const std::int32_t cap = argCount >= 2 ? ToInt(*NativeArg(slot, 2)) : 0;
    TSystemHost& host = SystemHost();
    if (host.frameLoop != nullptr) {
        // A frame loop receives both values unfiltered.
        host.frameLoop->setFrameRate(period, cap);
        return;
    }
    // Without a frame loop, a period of 9 or less or a cap of 0 or less is ignored. For example,
    // setFrameRate(5) keeps the period at 17.
    if (period > 9) host.framePeriod = period;
    if (cap > 0) host.frameSkipCap = cap;
}

}  // namespace

TSystemHost& SystemHost() { return Kernel().part<TSystemHost>(); }

void RegisterSystemNatives(TNativeRegistry& natives) {
    constexpr std::string_view kSystem = "System";
    // Filed under the short name System, which BindNatives finds through its alias at table row
    // 22.
    natives.add(kSystem, "_n_exit", NativeSystemExit);
    natives.add(kSystem, "_n_openIDE", NativeSystemOpenIDE);
    natives.add(kSystem, "_n_editCode", NativeSystemEditCode);
    natives.add(kSystem, "_n_version", NativeSystemVersion);
    natives.add(kSystem, "_n_locale", NativeSystemLocale);
    natives.add(kSystem, "_n_setStackSize", NativeSystemSetStackSize);
    natives.add(kSystem, "_n_setFrameRate", NativeSystemSetFrameRate);
}

}  // namespace varno
