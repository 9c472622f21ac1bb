// Kernel contexts one after the other in one program: each boots, runs and goes down on its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "KernelFixture.h"
#include "base/Error.h"
#include "runtime/Kernel.h"
#include "runtime/Log.h"
#include "runtime/Symbols.h"
#include "startup/Boot.h"
#include "support/kernel/KernelMain.h"

namespace varno {
namespace {

// Boots the kernel in dir in the current context, runs statements, and gives $out's text.
std::string BootAndRun(const std::filesystem::path& dir, const std::string& statements) {
    SetProgramDir(dir);
    InstallHostLayers();
    Boot();
    EXPECT_EQ(Eval("extends classes.lang.Object;" + statements), kEvalOk) << statements;
    const TValue* out = GlobalCell("$out");
    return out != nullptr ? ToText(*out) : "(none)";
}

TEST(KernelContext, TwoContextsOneAfterTheOtherEachStartFromNothing) {
    test::TTempDir dir;
    std::filesystem::copy(test::SourceKernel(), dir.path() / "Kernel", std::filesystem::copy_options::recursive);
    test::EndRunKernel();
    {
        TKernel first;
        EXPECT_EQ(TKernel::current(), &first);
        EXPECT_EQ(FindSymbol("onlyInTheFirst"), -1);
        Intern("onlyInTheFirst");
        EXPECT_EQ(BootAndRun(dir.path(), "$kept = new classes.lang.Array(); $out = \"first\" + 1;"), "first1");
        EXPECT_TRUE(Booted());
        EXPECT_THROW(TKernel(), EVarno) << "one context is current at a time";
    }
    EXPECT_EQ(TKernel::current(), nullptr);
    {
        TKernel second;
        EXPECT_EQ(FindSymbol("onlyInTheFirst"), -1) << "a fresh symbol table";
        EXPECT_FALSE(Booted());
        EXPECT_FALSE(Ready());
        EXPECT_EQ(EvalCount(), 0);
        // The second boot reads the compiled-class cache the first one wrote.
        EXPECT_EQ(BootAndRun(dir.path(), "$out = \"second\" + 2;"), "second2");
        EXPECT_GT(CompileStats().fromCache, 0);
        const TValue* kept = GlobalCell("$kept");
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->tag, tvUnset) << "globals of the first context are gone";
    }
    test::StartRunKernel();
}

}  // namespace
}  // namespace varno
