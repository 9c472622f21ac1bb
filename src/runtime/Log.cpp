// Log lines and error reports; the message box goes through the host's one message function.
#include "runtime/Log.h"

#include <cstdio>
#include <string>
#include <utility>

#include "base/MessageBox.h"
#include "base/Text.h"
#include "runtime/Kernel.h"

namespace varno {
namespace {

// The log listener of a context.
struct TLogListenerPart final : TKernelPart {
    // Empty until SetLogListener stores one; ErrorReport tests it and skips the call while it is
    // empty.
    TLogListener listener;
};

// Writes nothing unless verbose is on; otherwise the text goes to standard error, then one "at
// path:number" line for each trace entry, then a flush.
void PrintVerbose(std::string_view text, const TTraceList* trace) {
    if (!Kernel().verbose()) return;
    std::fprintf(stderr, "%s\n", SjisToUtf8(text).c_str());
    if (trace != nullptr) {
        for (int i = 0; i < trace->count(); ++i) {
            const auto& entry = trace->entry(i);
            std::fprintf(stderr, "  at %s:%d\n", SjisToUtf8(entry.path).c_str(), static_cast<int>(entry.number));
        }
    }
    std::fflush(stderr);
}

}  // namespace

// Order: report duties first, then the listener, then either the message box or the verbose print,
// never both.
void ErrorReport(std::string_view text, const TTraceList* trace, bool show) {
    if (IReportDuties* duties = Kernel().reportDuties()) duties->onReport();
    // Asking for the part creates it on the first report, even when no listener was ever set.
    if (const TLogListener& listener = Kernel().part<TLogListenerPart>().listener) listener(text, trace, show);
    if (show) ShowMessage(text);  // headless, the message box itself goes to standard error
    else PrintVerbose(text, trace);
}

void Log(std::string_view text) { ErrorReport(text, nullptr, false); }

void LogWithTrace(std::string_view text, const TTraceList& trace) { ErrorReport(text, &trace, false); }

void ReportError(std::string_view text, bool show) { ErrorReport(text, nullptr, show); }

// Wraps the one source position in a single-entry trace so it prints like any other trace.
void ReportSourceError(std::string_view text, std::string_view sourcePath, std::int32_t position, bool show) {
    TTraceList trace;
    trace.add(std::string(sourcePath), position);
    ErrorReport(text, &trace, show);
}

void SetLogListener(TLogListener listener) { Kernel().part<TLogListenerPart>().listener = std::move(listener); }

// Discards its text.
void StatusText(std::string_view) {}

void SetReady(bool ready) { Kernel().setReady(ready); }
bool Ready() { return Kernel().ready(); }

void SetLogVerbose(bool verbose) { Kernel().setVerbose(verbose); }
bool LogVerbose() { return Kernel().verbose(); }

}  // namespace varno
