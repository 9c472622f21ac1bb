// Opening files and addresses with xdg-open, started directly with posix_spawnp.
#include "tools/ShellOpen.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/Text.h"

extern char** environ;

namespace varno {
namespace {

// The openers started so far that have not been reaped. xdg-open hands its target over
// and ends at once; each call reaps those that have ended, so none lingers for long.
std::vector<pid_t>& Openers() {
    static std::vector<pid_t> openers;
    return openers;
}

void ReapOpeners() {
    std::vector<pid_t>& openers = Openers();
    openers.erase(std::remove_if(openers.begin(), openers.end(),
                                 [](pid_t pid) {
                                     int status = 0;
                                     return waitpid(pid, &status, WNOHANG) != 0;
                                 }),
                  openers.end());
}

}  // namespace

bool OpenWithShell(std::string_view target) {
    ReapOpeners();
    if (target.empty()) return false;
    std::string program = "xdg-open";
    std::string argument = SjisToUtf8(target);
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    Openers().push_back(child);
    return true;
}

}  // namespace varno
