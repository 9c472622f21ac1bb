// The headless debugger: pauses written to standard error, samples counted per function.
#include "runtime/HeadlessDebugger.h"

#include <cstdio>
#include <string>
#include <vector>

#include "runtime/CompiledInfo.h"
#include "runtime/Function.h"
#include "runtime/Kernel.h"
#include "runtime/Process.h"
#include "runtime/RTTI.h"
#include "runtime/Resource.h"

namespace varno {
namespace {

// "Class.method" for a function, the class's dotted name for its own code.
std::string FunctionName(const TProcess& process) {
    if (const TFunction* function = process.currentFunction()) {
        const TRTTI* owner = function->Owner();
        return (owner != nullptr ? FullName(*owner) + "." : std::string()) + function->NameText();
    }
    return process.cls() != nullptr ? FullName(*process.cls()) : std::string("?");
}

}  // namespace

void THeadlessDebugger::pause(TProcess& process, TPauseReason reason) {
    std::vector<std::string> lines;
    lines.emplace_back("debugger pause: no debugger window (headless); running on");
    std::string where = FunctionName(process);
    if (const TCompiledInfo* code = process.currentCode(); code != nullptr && process.pc() != nullptr) {
        // One byte into the instruction, so that a source point recorded at it counts.
        where += " at " + SourcePosition(*code, reinterpret_cast<const std::uint8_t*>(process.pc()) + 1);
    }
    lines.push_back(std::string("reason: ") + PauseReasonText(reason) + "; in " + where);
    process.StackDump(lines);
    lines.emplace_back("locals:");
    process.LocalsDump(lines);
    for (const std::string& line : lines) std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    if (reason == TPauseReason::StepBudget) ProcessGlobals().stepBudget = kRunBudget;
}

void THeadlessDebugger::sample(TProcess& process) { ++m_samples[FunctionName(process)]; }

void THeadlessDebugger::printed(std::string_view text) {
    m_console += text;
    m_console += '\n';
    if (m_console.size() > kConsoleBytes) m_console.erase(0, m_console.size() - kConsoleBytes);
}

}  // namespace varno
