// Evaluation: a fresh class per text, compiled, instantiated, run to completion, dropped.
#include "runtime/Eval.h"

#include <memory>
#include <vector>

#include "base/Error.h"
#include "runtime/Kernel.h"
#include "runtime/Log.h"
#include "runtime/NativeContract.h"
#include "runtime/Object.h"
#include "runtime/Process.h"
#include "runtime/RunNesting.h"
#include "runtime/RTTI.h"

namespace varno {
namespace {

struct TEvalState final : TKernelPart {
    std::int32_t count = 0;  // evaluations so far: the next class is "eval" + count
    // Evaluation classes whose instances were still referenced when their evaluation
    // ended (a text that stored "this" in a global): they stay until nothing refers to
    // them, so such a reference never points into a freed class.
    std::vector<std::unique_ptr<TRTTI>> kept;
};

TEvalState& State() { return Kernel().part<TEvalState>(); }

std::vector<std::unique_ptr<TRTTI>>& KeptClasses() { return State().kept; }

// Frees the class unless an instance is still referenced; then it is kept for later.
void DropClass(std::unique_ptr<TRTTI> cls) {
    if (!cls->HasNoLiveInstances()) {
        KeptClasses().push_back(std::move(cls));
        return;
    }
    // Instances at count 0 are destroyed properly (their destructors run) first.
    cls->DropScriptValues();
    if (cls->HasNoLiveInstances()) cls.reset();
    else KeptClasses().push_back(std::move(cls));
}

// Frees the kept classes that nothing refers to any more.
void SweepKeptClasses() {
    std::vector<std::unique_ptr<TRTTI>> kept;
    kept.swap(KeptClasses());
    for (auto& cls : kept) DropClass(std::move(cls));
}

}  // namespace

std::int32_t EvalCount() { return State().count; }

void ReleaseKeptEvalClasses() {
    SweepKeptClasses();
    // What is still referenced now is referenced from outside the tree (a cycle); those
    // classes stay allocated rather than leave their instances pointing into freed memory.
    for (auto& cls : KeptClasses()) static_cast<void>(cls.release());
    KeptClasses().clear();
}

int Eval(std::string_view text) {
    const std::string name = "eval" + std::to_string(State().count);
    ++State().count;
    return EvalNamed(text, name);
}

int EvalNamed(std::string_view text, const std::string& className, TEvalErrors errors) {
    SweepKeptClasses();

    // A class without a source file, compiled from the text.
    auto cls = std::make_unique<TRTTI>(className, "");
    ICompilerHost* compiler = Kernel().compiler();
    if (compiler == nullptr) {
        Log("Eval: no compiler is installed");
        return kEvalCompileError;
    }
    // Text that evaluates text nests runs: refuse before compiling when no run could begin.
    TRunNesting::Check();
    const bool failed = compiler->compileSource(*cls, text, errors == TEvalErrors::Shown);
    if (failed || !cls->Compiled()) return kEvalCompileError;

    // One instance, its class code run to completion: slice after slice, however
    // long it takes and even when it suspends itself.
    TfObject* object = NewInstance(*cls);
    TProcess* process = TProcess::Create(*object);
    process->Pin();  // the record stays even if the text frees its own process
    TProcessGlobals& globals = ProcessGlobals();
    const bool preempted = globals.preempted;
    // The outcome, then the process, the instance and the class go, also when the run
    // could not begin (nested too deep).
    const auto finish = [&] {
        TProcess::Free(process);  // pinned: destroyed now, the record goes with the pin
        process->Unpin();
        if (object->refCount <= 0) DestroyObject(object);
        DropClass(std::move(cls));
    };
    try {
        while (!process->halted()) process->Run(kRunBudget);
    } catch (...) {
        globals.preempted = preempted;
        finish();
        throw;
    }
    globals.preempted = preempted;
    const int result = process->errorState() == TErrorState::RunTimeError ? kEvalRunError : kEvalOk;
    finish();
    return result;
}

TValue* EvalValue(std::string_view expression) {
    std::string text = "extends Object; $_tmp_valueOf=";
    text += expression;
    text += ";";
    Eval(text);
    return GlobalCell("$_tmp_valueOf");
}

}  // namespace varno
