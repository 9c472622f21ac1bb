// --script: boot the kernel, compile one class file against it and run its class code to the end.
#include <cstdint>
#include <cstdio>
#include <optional>

#include "app/Modes.h"
#include "app/ScriptClass.h"
#include "base/Error.h"
#include "base/MessageBox.h"
#include "base/Path.h"
#include "base/Text.h"
#include "resources/SystemPath.h"
#include "runtime/Object.h"
#include "runtime/Process.h"
#include "runtime/RTTI.h"
#include "startup/Boot.h"

namespace varno {
namespace {

// Messages shown while the script runs go to standard error, one behind: the last one is
// held until the run has returned, so that the error that ended the run can be printed
// with its position instead.
class THeldMessages final : public IMessageBox {
public:
    THeldMessages() : m_previous(InstallMessageBox(this)) {}
    ~THeldMessages() override {
        flush();
        InstallMessageBox(m_previous);
    }
    THeldMessages(const THeldMessages&) = delete;
    THeldMessages& operator=(const THeldMessages&) = delete;

    void show(std::string_view text) override {
        flush();
        m_held = std::string(text);
    }
    void flush() {
        if (!m_held) return;
        std::fprintf(stderr, "%s\n", SjisToUtf8(*m_held).c_str());
        m_held.reset();
    }
    std::optional<std::string> take() {
        std::optional<std::string> held = std::move(m_held);
        m_held.reset();
        return held;
    }

private:
    IMessageBox* m_previous;
    std::optional<std::string> m_held;
};

// A script runs as the root process of the frame loop, one run per frame and drawn like a
// game, when it has a window or a number of frames or a picture to make; headless without
// them it runs slice after slice until it ends.
bool InFrameLoop(const TCommandLine& line) { return !line.headless || line.frames || line.screenshot; }

class TScriptRun {
public:
    TScriptRun(const std::string& file, const TCommandLine& line) : m_file(file), m_line(line) {}

    int run() {
        const std::optional<std::string> source = ReadScriptFile(m_file);
        if (!source) return 2;
        THeldMessages messages;
        m_messages = &messages;
        int status = 0;
        if (InFrameLoop(m_line)) {
            TRunStart run;
            run.start = [&](TProcess*& root) { return startUp(*source, root); };
            run.keepGoing = [this] { return goesOn(); };
            run.messages = &messages;
            status = RunFrames(m_line, run);
            if (status == kStatusFramesUsed) {
                std::fprintf(stderr, "varno: %s did not end within %d frames\n", m_file.c_str(), *m_line.frames);
            }
        } else {
            TProcess* root = nullptr;
            status = startUp(*source, root);
            while (status == 0 && !root->halted()) {
                root->Run(kRunBudget);
                if (!goesOn()) break;
            }
        }
        if (status == 0) status = m_status;
        messages.flush();
        if (m_process != nullptr) {
            TProcess::Free(m_process);
            m_process->Unpin();
        }
        std::fflush(stdout);
        ShutdownKernel();
        return status;
    }

private:
    // Boots the kernel, compiles the file and makes the process of its class code.
    // Returns 0, or the exit status when one of them failed (reported already).
    int startUp(const std::string& source, TProcess*& root) {
        if (!BootKernel(m_line)) return 2;
        m_script = CompileScriptClass(m_file, source);
        if (m_script.cls == nullptr) return 1;
        try {
            TfObject* object = NewInstance(*m_script.cls);
            m_process = TProcess::Create(*object);
        } catch (const EVarno& e) {
            m_messages->flush();
            std::fprintf(stderr, "%s: %s\n", m_file.c_str(), SjisToUtf8(e.what()).c_str());
            return 1;
        }
        m_process->Pin();
        root = m_process;
        return 0;
    }

    // After each run: false once the process has ended, reporting a run-time error once.
    bool goesOn() {
        if (m_process == nullptr || m_reported) return false;
        if (m_process->errorState() == TErrorState::RunTimeError) {
            m_reported = true;
            m_status = 1;
            reportRunError(*m_process, m_messages->take().value_or("error"), m_script.systemPath, m_script.shift);
            return false;
        }
        m_messages->flush();
        return !m_process->halted();
    }

    // The error's text at the innermost frame's position, and where the script's own
    // code called it when that frame lies elsewhere.
    void reportRunError(const TProcess& process, const std::string& text, const std::string& systemPath,
                        std::int32_t shift) {
        const TTraceList trace = process.Trace();
        std::string where = m_file;
        std::string calledFrom;
        for (int i = 0; i < trace.count(); ++i) {
            const auto& entry = trace.entry(i);
            const bool own = SamePath(entry.path, systemPath);
            const std::string location =
                own ? SourceLocation(systemPath, entry.number, m_file, shift, TSourceForm::Bytes)
                    : SourceLocation(entry.path, entry.number, HostPath(entry.path).string(), 0, TSourceForm::CrLfLines);
            if (i == 0) where = location;
            if (own) {
                if (i > 0) calledFrom = location;
                break;
            }
        }
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n", where.c_str(), SjisToUtf8(text).c_str());
        if (!calledFrom.empty()) std::fprintf(stderr, "  called from %s\n", calledFrom.c_str());
    }

    std::string m_file;
    const TCommandLine& m_line;
    THeldMessages* m_messages = nullptr;
    TScriptClass m_script;
    TProcess* m_process = nullptr;
    bool m_reported = false;
    int m_status = 0;
};

}  // namespace

int RunScript(const std::string& file, const TCommandLine& line) { return TScriptRun(file, line).run(); }

}  // namespace varno
