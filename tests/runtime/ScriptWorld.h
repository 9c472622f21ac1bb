// A small world for interpreter tests: kernel-like classes, globals, test natives, runs.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Assembler.h"
#include "RuntimeFixture.h"
#include "base/MessageBox.h"
#include "runtime/ElementList.h"
#include "runtime/Function.h"
#include "runtime/Interpreter.h"
#include "runtime/Kernel.h"
#include "runtime/KernelClasses.h"
#include "runtime/NativeContract.h"
#include "runtime/Object.h"
#include "runtime/Process.h"
#include "runtime/RTTI.h"
#include "runtime/RuntimeError.h"
#include "runtime/String.h"
#include "runtime/ValueOps.h"

namespace varno::test {

// A global variable node: one value cell.
class TTestGlobal : public TResource {
public:
    // The resource gets only the global's name; the global's value lives entirely in cell.
    explicit TTestGlobal(std::string name) : TResource(std::move(name), "") {}
    // Hands out the address of cell, so script code resolved through a global: operand reads and
    // writes this member directly for as long as the node lives under the root.
    TValue* ValueCell() override { return &cell; }
    // Marks the base resource's values first, then the cell, so a value reachable only through a
    // global survives collection.
    void MarkValues(ICollector& collector) override {
        TResource::MarkValues(collector);
        collector.markValue(cell);
    }
    TValue cell;
};

// What the test natives print.
inline std::string& Printed() {
    // A function-local static shared by every world and test; each TScriptWorld clears it when
    // built, so the text only gathers the prints of one test.
    static std::string text;
    return text;
}

// Natives of the world's root class.
inline void NativePrint(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    // Only the first argument is printed, one line per call; a call without arguments prints
    // nothing.
    if (call.has(1)) Printed() += ToText(call.arg(1)) + "\n";
}
inline void NativeSuspend(TValue*, std::int32_t, std::int32_t) { TNativeCall::suspend(); }
inline void NativeKillSelf(TValue*, std::int32_t, std::int32_t) { TNativeCall::process().Kill(); }
// Sets the call's result to n exactly as the runtime passed it, so a script can check how many
// values a call delivered.
inline void NativeArgCount(TValue* slot, std::int32_t n, std::int32_t) { TNativeCall(slot, n).setInt(n); }
inline void NativeBreak(TValue*, std::int32_t, std::int32_t) {
    // Clears the shared step budget, which the world's constructor and destructor set back to
    // kRunBudget.
    ProcessGlobals().stepBudget = 0;
    TNativeCall::process().Suspend();  // Avail := 0 without the run ending for good
}
// exec(object, "method"): runs a process on object for method to its end, nested.
inline void NativeExec(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    // Returns without setting a result when the method name is missing or the first argument is
    // not an object.
    if (!call.has(2) || ObjectOf(call.arg(1)) == nullptr) return;
    // The inner process gets no arguments and the text of the second argument as its method; it
    // runs in kRunBudget slices to its end inside this native call, so the calling process waits
    // for it.
    TProcess* inner = TProcess::Create(*ObjectOf(call.arg(1)), {}, ToText(call.arg(2)));
    while (!inner->halted()) inner->Run(kRunBudget);
    // The inner process's error state becomes the call's int result, so the calling script sees a
    // failure of the inner run as a value.
    call.setInt(static_cast<std::int32_t>(inner->errorState()));
    TProcess::Free(inner);
}
inline void NativeFreeBody(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    // Called from String's destructor with the value of its _body member.
    if (call.has(1)) FreeStringBody(NativeOf<TfString>(call.arg(1)));
}
inline void NativeFail(TValue*, std::int32_t, std::int32_t) { throw ERuntimeError("native failed"); }

// No debugger installed, no trap requests or breakpoints, no samples.
inline void ResetTrap(TProcessGlobals& g) {
    // Leaves the trap fully unarmed; used when a world is built or torn down and after each
    // RunUnder in the trap tests.
    g.trapRequests = 0;
    g.stepUnderway = false;
    g.breakpoints.clear();
    // With no debugger installed, pauses and samples go to the headless debugger, whose samples
    // are cleared next.
    g.debugger = nullptr;
    g.headlessDebugger.clearSamples();
}

// Builds a resource tree under m_root with classes.lang.Object, String and Array, installs it as
// the process-wide root, string class and kernel classes, and undoes all of that in its destructor
// before the tree is freed.
class TScriptWorld {
public:
    TScriptWorld() {
        // Shared output and process globals are reset first, so nothing from an earlier test
        // carries into this one.
        Printed().clear();
        TProcessGlobals& g = ProcessGlobals();
        g.lastReport.clear();
        g.stepBudget = kRunBudget;
        g.preempted = false;
        ResetTrap(g);
        m_root = std::make_unique<TTestFolder>("root");
        SetRootResource(m_root.get());
        // Any global name looked up that does not exist yet is created on demand as a TTestGlobal
        // directly under the root; the hook is held by m_hooks.
        m_hooks.resources().onGlobal = [this](std::string_view name) -> TResource* {
            return m_root->add(std::make_unique<TTestGlobal>(std::string(name)));
        };
        // Classes sit under classes.lang so fn: operands such as classes.lang.Object.exec resolve
        // by their dotted path.
        auto* classes = m_root->add(std::make_unique<TTestFolder>("classes"));
        auto* lang = classes->add(std::make_unique<TTestFolder>("lang"));
        // Inherited members come first, so _generator is member 0 of every class; _body of String
        // and a of a class with members a, b are both member 1.
        m_object = lang->add(MakeClass("Object", {"_generator"}));
        for (const auto& [name, routine] :
             {std::pair<const char*, TNativeRoutine>{"print", NativePrint}, {"suspend", NativeSuspend},
              {"killSelf", NativeKillSelf}, {"argCount", NativeArgCount}, {"breakExec", NativeBreak},
              {"exec", NativeExec}, {"fail", NativeFail}}) {
            native(*m_object, name, routine);
        }
        // A stub class code that pushes float 0 and halts; call with an empty method name runs it.
        classCode(*m_object, "Push float:0; Halt");
        m_string = lang->add(MakeClass("String", {"_body"}, m_object));
        classCode(*m_string, "Push float:0; Halt");
        // As in the kernel, a string frees its body in its destructor.
        native(*m_string, "_free_body", NativeFreeBody);
        // Destructor: passes the value of member 1 (_body) to _free_body, stores null into that
        // member and returns this.
        method(*m_string, "finalize",
               "PushThis; PushThis; SMemberValPtr 1; Deref; NativeCall 1 fn:classes.lang.String._free_body; Pop;"
               "PushThis; SMemberValPtr 1; Push null; Subst; Pop; PushThis; Ret",
               0, 0, TFunctionKind::Destructor);
        m_array = lang->add(MakeClass("Array", {"_x"}, m_object));
        classCode(*m_array, "Push float:0; Halt");
        // These registrations tell the runtime which classes to use for strings and arrays; the
        // destructor removes them before the tree goes.
        SetStringClass(m_string);
        SetKernelClasses(m_object, m_array);
    }

    ~TScriptWorld() {
        // The world's own references are dropped first, while the classes their objects need still
        // exist.
        for (TValue& v : m_holds) Release(v);
        ScratchValue() = TValue::Null();
        m_string->DropScriptValues();  // every string's destructor frees its body
        // Element lists are deleted only after the arrays that point at them were released.
        for (TElementList* list : m_lists) delete list;
        SetKernelClasses(nullptr, nullptr);
        SetStringClass(nullptr);
        SetRootResource(nullptr);
        m_root.reset();
        ProcessGlobals().stepBudget = kRunBudget;
        ResetTrap(ProcessGlobals());
    }

    TRTTI& objectClass() { return *m_object; }
    TRTTI& arrayClass() { return *m_array; }
    TTestFolder& root() { return *m_root; }
    // Everything reported through the message box while the world lives.
    const std::string& messages() const { return m_messages.text(); }
    int messageCount() const { return m_messages.count(); }

    // A compiled class under the root, inheriting from base (the root class by default).
    TRTTI& defineClass(const std::string& name, std::initializer_list<const char*> members = {}, TRTTI* base = nullptr) {
        // A null base means Object.
        TRTTI* cls = m_root->add(MakeClass(name, members, base != nullptr ? base : m_object));
        // Breakpoints can match by this source name: class T gets T.varno.
        cls->SetSrc(name + ".varno");
        classCode(*cls, "Push float:0; Halt");
        return *cls;
    }

    std::unique_ptr<TCompiledInfo> assemble(std::string_view text, TRTTI* cls) {
        // Operands written as global:, class: or fn: in the text are turned into references by
        // resolve.
        TAssembler assembler([this](std::string_view kind, std::string_view name) { return resolve(kind, name); });
        return assembler.assemble(text, cls);
    }

    void classCode(TRTTI& cls, std::string_view text) { cls.SetCode(assemble(text, &cls)); }

    // A byte-code method of the given kind with args arguments and locals locals.
    TNormalFunction& method(TRTTI& cls, const std::string& name, std::string_view text, int args = 0, int locals = 0,
                            TFunctionKind kind = TFunctionKind::Normal) {
        TNormalFunction* f = nullptr;
        // The function is keyed by the interned symbol of its name.
        const std::int32_t symbol = Intern(name);
        if (kind == TFunctionKind::Constructor) f = new TConstructor(&cls, symbol);
        else if (kind == TFunctionKind::Destructor) f = new TDestructor(&cls, symbol);
        else f = new TNormalFunction(&cls, symbol);
        // Names a0, a1 ... and l0, l1 ..., each appended to its letter in place.
        const auto numbered = [](char letter, int i) { return std::string(1, letter).append(std::to_string(i)); };
        // With args 2 and locals 1 the names are a0, a1 and l0; they appear in displays such as
        // the headless dump's l0 = 5.
        for (int i = 0; i < args; ++i) f->Arguments().push_back(numbered('a', i));
        for (int i = 0; i < locals; ++i) f->Locals().push_back(numbered('l', i));
        // The method is registered before its code is assembled, so a fn: operand naming it can
        // resolve, and defining a name twice replaces the earlier one.
        cls.AddOrReplaceMethod(f);
        // Function code always ends with Halt, which the peephole pass looks for.
        f->SetCode(assemble(std::string(text) + "; Halt", &cls));
        return *f;
    }

    void native(TRTTI& cls, const std::string& name, TNativeRoutine routine) {
        // Unlike method, uses AddMethod; the routine receives the value slots and the argument
        // count of each call.
        auto* f = new TNativeFunction(&cls, Intern(name));
        f->SetRoutine(routine);
        cls.AddMethod(f);
    }

    // A new instance that the world holds (count 1) until it ends.
    TfObject* make(TRTTI& cls) {
        TfObject* o = NewInstance(cls);
        m_holds.emplace_back();
        // The value in m_holds keeps the object alive until the destructor releases it.
        SetObject(m_holds.back(), o);
        return o;
    }

    // A new array holding values.
    TfObject* makeArray(std::initializer_list<TValue> values) {
        TfObject* a = make(*m_array);
        // The list is owned through m_lists, not by the array, and is deleted in the destructor.
        auto* list = new TElementList();
        for (const TValue& v : values) list->add(v);
        m_lists.push_back(list);
        // The array reaches its elements through a native reference to the list in its list
        // member.
        a->member(ArrayListMember()) = TValue::Native(list->ref());
        return a;
    }

    TValue string(std::string_view text) {
        m_holds.emplace_back();
        // The held copy keeps the string alive until the world ends; the returned value is a copy
        // of it.
        SetString(m_holds.back(), text);
        return m_holds.back();
    }

    TValue& global(std::string_view name) { return *GlobalCell(name); }

    // Runs method on o (the class code when empty) slice after slice until it halts, and
    // gives its result as "kind:text" ("int:3", "float:3.5", "obj:ab", "error:Error #0").
    std::string call(TfObject* o, const std::string& methodName = {}, std::initializer_list<TValue> args = {}) {
        // The initializer list of arguments is passed as a span over its elements.
        TProcess* p = TProcess::Create(*o, std::span<const TValue>(args.begin(), args.size()), methodName);
        // Gives up after 1000 slices, so a script that never halts cannot hang the test.
        for (int guard = 0; !p->halted() && guard < 1000; ++guard) p->Run(kRunBudget);
        std::string out = p->result() != nullptr ? Describe(*p->result()) : std::string("halted");
        // A process ended by a runtime error reports "died" whatever its result; an error value
        // returned normally still shows as error:....
        if (p->errorState() == TErrorState::RunTimeError) out = "died";
        // Freed only after the result text has been built, since the result is read through the
        // process.
        TProcess::Free(p);
        return out;
    }

    static std::string Describe(const TValue& v) {
        static const char* const kinds[] = {"null", "int", "float", "obj", "ref", "native", "error", "unset"};
        // The low three bits of the tag pick the kind name: tag 1 with value 3 gives "int:3".
        return std::string(kinds[static_cast<int>(v.tag) & 7]) + ":" + ToText(v);
    }

private:
    std::uint32_t resolve(std::string_view kind, std::string_view name) {
        if (kind == "global") {
            TValue* cell = GlobalCell(name);
            // EXPECT rather than ASSERT, so assembly goes on with 0 and every unknown name in a
            // text is reported.
            EXPECT_NE(cell, nullptr) << name;
            return cell != nullptr ? RefOf(cell) : 0;
        }
        if (kind == "class") {
            TRTTI* cls = FindClass(name);
            EXPECT_NE(cls, nullptr) << name;
            return cls != nullptr ? cls->ref() : 0;
        }
        if (kind == "fn") {
            // Splits at the last dot: classes.lang.String._free_body looks up _free_body in class
            // classes.lang.String.
            const std::size_t dot = name.rfind('.');
            TRTTI* cls = FindClass(name.substr(0, dot));
            TFunction* f = cls != nullptr ? cls->MethodByName(name.substr(dot + 1)) : nullptr;
            EXPECT_NE(f, nullptr) << name;
            return f != nullptr ? f->ref() : 0;
        }
        ADD_FAILURE() << "operand kind " << kind;
        return 0;
    }

    TUpcallScope m_hooks;
    TMessageCapture m_messages;
    std::unique_ptr<TTestFolder> m_root;
    TRTTI* m_object = nullptr;
    TRTTI* m_string = nullptr;
    TRTTI* m_array = nullptr;
    // Values the world holds one reference to, released first in the destructor.
    std::vector<TValue> m_holds;
    std::vector<TElementList*> m_lists;
};

}  // namespace varno::test
