// The completeness check of a composed host.
#include "runtime/host/Host.h"

#include "base/Error.h"

namespace varno {

// Checks the nine members in the listed order, so a host lacking both screen and clock is reported
// for the screen; nothing is thrown when all are set.
void RequireComplete(const THost& host) {
    const struct {
        const void* backend;
        const char* name;
    } members[] = {
        {host.screen, "screen"},   {host.sound, "sound feed"},   {host.pages, "page switch"},
        {host.profiler, "profiler"}, {host.chrome, "window chrome"}, {host.messageBox, "message box"},
        {host.input, "input"},     {host.clock, "clock"},         {host.debug, "debug control"},
    };
    for (const auto& member : members) {
        if (member.backend == nullptr) throw EVarno(std::string("the host has no ") + member.name);
    }
}

}  // namespace varno
