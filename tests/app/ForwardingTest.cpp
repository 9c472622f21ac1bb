// Calls of methods that only hand their work to a native (Array.get, Array.add,
// String.length ...) run the native directly; the instruction counts, the points where a
// run's budget runs out, the results and the errors stay those of the instruction-by-
// instruction run. And releasing a string frees its body without a destructor process.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/MessageBox.h"
#include "base/Path.h"
#include "resources/SystemPath.h"
#include "compiler/Compiler.h"
#include "runtime/Function.h"
#include "runtime/Kernel.h"
#include "runtime/Messages.h"
#include "runtime/NativeContract.h"
#include "runtime/Object.h"
#include "runtime/Process.h"
#include "runtime/RTTI.h"
#include "runtime/Resource.h"
#include "runtime/String.h"
#include "runtime/StringDestructor.h"
#include "runtime/ValueOps.h"
#include "startup/Boot.h"
#include "support/TestSupport.h"

namespace varno {
namespace {

namespace fs = std::filesystem;

std::string& Printed() {
    static std::string text;
    return text;
}
void Print(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    if (call.has(1)) Printed() += ToText(call.arg(1)) + "\n";
}

class Forwarding : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        s_dir = new test::TTempDir();
        fs::create_directory_symlink(fs::absolute(fs::path(VARNO_TEST_DATA) / ".." / ".." / "Kernel"),
                                     s_dir->path() / "Kernel");
        SetProgramDir(s_dir->path());
        InstallHostLayers();
        Boot();
        BindNative(*FindClass("classes.lang.Object"), "print", Print);
    }
    static void TearDownTestSuite() {
        ProcessGlobals().forwardNatives = true;
        ShutdownKernel();
        SetResourceBaseDir({});
        delete s_dir;
        s_dir = nullptr;
    }

protected:
    TRTTI& compile(const std::string& name, const std::string& source) {
        auto owned = std::make_unique<TRTTI>(name, name + ".varno", "test");
        TRTTI& cls = *owned;
        RootResource()->AddChild(std::move(owned));
        const auto error = CompileSource(cls, "extends classes.lang.Object;\n" + source, RootResource());
        EXPECT_FALSE(error.has_value()) << (error ? error->message : "");
        return cls;
    }

    // Where each run of the class code with the given budget stopped, what it printed and
    // reported.
    struct TTrace {
        std::vector<const std::uint32_t*> stops;
        std::vector<std::int32_t> slices;
        std::vector<std::array<std::int32_t, 3>> positions;
        std::string printed;
        std::string messages;
        bool operator==(const TTrace&) const = default;
    };
    TTrace run(TRTTI& cls, std::int32_t budget, bool forward) {
        ProcessGlobals().forwardNatives = forward;
        Printed().clear();
        TMessageCapture messages;
        TTrace trace;
        TProcess* p = TProcess::Create(*NewInstance(cls));
        p->Pin();
        for (int i = 0; i < 100000 && !p->halted(); ++i) {
            p->Run(budget);
            trace.stops.push_back(p->pc());
            trace.slices.push_back(p->slice());
            trace.positions.push_back(p->position());
        }
        TProcess::Free(p);
        p->Unpin();
        trace.printed = Printed();
        trace.messages = messages.text();
        ProcessGlobals().forwardNatives = true;
        return trace;
    }

private:
    static test::TTempDir* s_dir;
};

test::TTempDir* Forwarding::s_dir = nullptr;

// Forwarding methods of the kernel (get, set, add returning the receiver, length) and of a
// class of the test (a constant argument, an argument not passed, a member), under every
// small budget: the run stops at the same instructions with the same counts either way.
TEST_F(Forwarding, CountsAndStopsAreThoseOfTheFullRun) {
    compile("Holder", "v = 5;\nnative native_get;\n"
                      "function pick(a, b) { return _pick(a, b, 3); }\n"
                      "function _pick(a, b, c) { if (b == null) return a + c; return b; }\n");
    TRTTI& cls = compile("ForwardUse",
                         "a = new Array();\n"
                         "i = 0;\n"
                         "while (i < 12) { a.add(i * 3).add(i); i++; }\n"
                         "i = 0; s = 0;\n"
                         "while (i < a.size()) { a.set(i, a.get(i) + 1); s = s + a.get(i); i++; }\n"
                         "t = \"hello\";\n"
                         "print(s + \" \" + t.length() + \" \" + t.charAt(1));\n"
                         "print(a.get(23));\n"
                         "print(a.get(24));\n"
                         "print(\"not reached\");\n");
    const TTrace reference = run(cls, 123456, false);
    ASSERT_NE(reference.printed.find(" 5 101\n"), std::string::npos) << reference.printed;
    ASSERT_EQ(reference.printed.find("not reached"), std::string::npos) << reference.printed;
    ASSERT_FALSE(reference.messages.empty()) << "the index error";
    for (const std::int32_t budget : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 17, 64, 123456}) {
        const TTrace without = run(cls, budget, false);
        const TTrace with = run(cls, budget, true);
        EXPECT_EQ(with.printed, reference.printed) << "budget " << budget;
        EXPECT_EQ(with.messages, reference.messages) << "budget " << budget;
        EXPECT_TRUE(with == without) << "budget " << budget << ": " << with.stops.size() << " runs against "
                                     << without.stops.size();
    }
}

// The plan is read from the code: a method with a condition before the native is not a
// forwarder; one that returns the receiver after the native is.
TEST_F(Forwarding, RecognisesOnlyStraightForwarders) {
    TRTTI* array = FindClass("classes.lang.Array");
    TRTTI* string = FindClass("classes.lang.String");
    ASSERT_NE(array, nullptr);
    ASSERT_NE(string, nullptr);
    const auto planOf = [](TRTTI* cls, const char* name) {
        auto* f = static_cast<TNormalFunction*>(cls->MethodByName(name));
        ReadForwardPlan(*f);
        return f->forwardPlan();
    };
    EXPECT_EQ(planOf(array, "get").state, TForwardPlan::TState::Forward);
    EXPECT_EQ(planOf(array, "get").tail, TForwardTail::Result);
    EXPECT_EQ(planOf(array, "add").state, TForwardPlan::TState::Forward);
    EXPECT_EQ(planOf(array, "add").tail, TForwardTail::Receiver);
    EXPECT_EQ(planOf(string, "length").state, TForwardPlan::TState::Forward);
    EXPECT_EQ(planOf(string, "charAt").state, TForwardPlan::TState::None);
}

// The kernel's string destructor is done without a process; with a debugger stepping it
// runs as a process, as before. Either way the body is freed and "_body" cleared.
TEST_F(Forwarding, StringsFreeTheirBodiesWithoutAProcess) {
    DestroyUnreferenced(*StringClass());  // no pooled string left for NewString to destroy
    const std::int64_t bodies = RuntimeCounters().liveStrings;
    TfObject* s = NewString("text");
    EXPECT_EQ(RuntimeCounters().liveStrings, bodies + 1);
    EXPECT_TRUE(DestroyStringDirectly(*s));
    EXPECT_EQ(RuntimeCounters().liveStrings, bodies);
    EXPECT_EQ(StringBody(s), nullptr);
    EXPECT_TRUE(DestroyStringDirectly(*s)) << "a string without body";

    TValue keep = TValue::Null();
    SetObject(keep, NewString("stepped"));
    ProcessGlobals().stepBudget = 1000;
    EXPECT_FALSE(DestroyStringDirectly(*AsObject(keep)));
    ProcessGlobals().stepBudget = kRunBudget;
    EXPECT_EQ(RuntimeCounters().liveStrings, bodies + 1);
    SetNull(keep);  // count 0: destroyed now, as its block's reuse would
    EXPECT_GE(DestroyUnreferenced(*StringClass()), 1u);
    EXPECT_EQ(RuntimeCounters().liveStrings, bodies);
}

}  // namespace
}  // namespace varno
