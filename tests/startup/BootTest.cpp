// Booting the kernel: every class compiled, natives bound, the cache on later starts, and kernels with faults.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "KernelFixture.h"
#include "base/Error.h"
#include "base/MessageBox.h"
#include "resources/FileOpenError.h"
#include "resources/ResourceList.h"
#include "resources/ResourceTree.h"
#include "runtime/Log.h"
#include "runtime/RTTI.h"
#include "runtime/String.h"
#include "startup/NativeTable.h"

namespace varno {
namespace {

using test::TKernelFixture;

// Each test of this fixture boots the copied kernel itself; the fixture's TearDown shuts it down.
class Boot : public TKernelFixture {
protected:
    // Classes are gathered by walking the resource tree, so this is only valid after a boot.
    std::vector<TRTTI*> classes() { return test::TreeClasses(); }

    // Turns a boot into text: the EVarno message when boot throws one, otherwise "booted", so
    // cases can compare one string; other exception types still escape.
    std::string bootError() {
        try {
            varno::Boot();
        } catch (const EVarno& e) {
            return e.what();
        }
        return "booted";
    }
};

TEST_F(Boot, CompilesEveryKernelClassAndBindsTheNatives) {
    varno::Boot();
    ASSERT_TRUE(Booted());
    EXPECT_TRUE(Ready());
    const std::vector<TRTTI*> all = classes();
    // 33 classes; the stats below show a first boot compiles each of them from source.
    EXPECT_EQ(all.size(), 33u);
    for (TRTTI* cls : all) EXPECT_TRUE(cls->Compiled()) << cls->Name();
    EXPECT_EQ(StringClass(), FindClass("classes.lang.String"));
    EXPECT_EQ(GlobalFolder(), FindFolder("usrglobal"));
    EXPECT_EQ(ResourceBaseDir(), SystemPath(dir()));
    EXPECT_EQ(CompileStats().compiled, 33);
    EXPECT_EQ(CompileStats().fromCache, 0);

    // This calls System's natives, so it passes only if boot bound them.
    run("s = new System(); $v = s.version(); $l = s.locale();");
    EXPECT_EQ(global("$v").asInt(), 1230);
    EXPECT_EQ(globalText("$l"), "locale");

    // 35 = the resource file, 33 class sources and the picture sheet, with the resource file
    // first.
    EXPECT_EQ(KernelFiles().size(), 35u);  // the resource file, each class source and the picture sheet
    EXPECT_EQ(KernelFiles().front(), ResolvePath("kernel\\resource.varnores", SystemPath(dir())));
    EXPECT_NE(KernelHashCode(), 0);
}

TEST_F(Boot, ASecondStartLoadsEveryClassFromTheCache) {
    varno::Boot();
    const std::int32_t hash = KernelHashCode();
    // Each class's name with its member and method counts, so classes loaded from the cache can be
    // compared with compiled ones.
    std::vector<std::string> shapes;
    for (TRTTI* cls : classes()) {
        shapes.push_back(cls->Name() + ":" + std::to_string(cls->Members().count()) + ":" +
                         std::to_string(cls->Methods().size()));
    }
    // The first boot writes one cache file per class under Temp.
    EXPECT_TRUE(std::filesystem::exists(dir() / "Temp" / "c123_kernelclasseslangObjectvarno"));

    // The counters build up across boots, so they are cleared to count the second boot alone.
    CompileStats() = {};
    // A second boot with no shutdown between them: every class now comes from the cache, and the
    // kernel hash is unchanged.
    varno::Boot();
    EXPECT_EQ(CompileStats().compiled, 0);
    EXPECT_EQ(CompileStats().fromCache, 33);
    EXPECT_EQ(KernelHashCode(), hash);
    std::vector<std::string> again;
    for (TRTTI* cls : classes()) {
        again.push_back(cls->Name() + ":" + std::to_string(cls->Members().count()) + ":" +
                        std::to_string(cls->Methods().size()));
    }
    EXPECT_EQ(again, shapes);
    run("s = new System(); $v = s.version();");
    EXPECT_EQ(global("$v").asInt(), 1230);
}

TEST_F(Boot, AChangedSourceOrABrokenCacheFileCompilesFromSource) {
    varno::Boot();
    ShutdownKernel();
    // A newer System source: only it compiles again, and its cache is rewritten.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    edit("classes/lang/System.varno", "function version() {\n  return _n_version();",
         "function version() {\n  return _n_version() + 1;");
    const std::string cacheFile = "Temp/c123_kernelclasseslangSystemvarno";
    const std::string before = test::ReadBytes(dir() / cacheFile);
    CompileStats() = {};
    varno::Boot();
    EXPECT_EQ(CompileStats().compiled, 1);
    // One compiled plus 32 from the cache covers all 33 classes.
    EXPECT_EQ(CompileStats().fromCache, 32);
    EXPECT_NE(test::ReadBytes(dir() / cacheFile), before);
    run("s = new System(); $v = s.version();");
    // 1231 is the native's 1230 plus the 1 the edit adds, so the recompiled method is the one in
    // use.
    EXPECT_EQ(global("$v").asInt(), 1231);
    ShutdownKernel();

    // Garbage, a cut-off file and an empty one: each class compiles from its source.
    test::WriteBytes(dir() / cacheFile, "not a class file at all");
    // The Array cache file is cut to its first 40 bytes.
    test::WriteBytes(dir() / "Temp/c123_kernelclasseslangArrayvarno",
                     test::ReadBytes(dir() / "Temp/c123_kernelclasseslangArrayvarno").substr(0, 40));
    test::WriteBytes(dir() / "Temp/c123_kernelclasseslangObjectvarno", "");
    CompileStats() = {};
    varno::Boot();
    // The three bad cache files give the three compiled classes; boot neither fails nor skips
    // them.
    EXPECT_EQ(CompileStats().compiled, 3);
    run("s = new System(); $v = s.version();");
    EXPECT_EQ(global("$v").asInt(), 1231);
    ShutdownKernel();

    CompileStats() = {};
    // Compiling from source rewrote those three files, so this boot takes all 33 classes from the
    // cache.
    varno::Boot();  // the rewritten files are good again
    EXPECT_EQ(CompileStats().fromCache, 33);
}

// A native routine that writes 77 into the result slot and ignores its two integer arguments.
void Routine77(TValue* slot, std::int32_t, std::int32_t) { SetInt(*slot, 77); }

TEST_F(Boot, NativesAreBoundInTableOrderFromTheRegistry) {
    varno::Boot();
    // Bound again on the booted kernel: classes in the order of the table (Array is in row
    // 1, System in row 22), each class's natives in the order they were registered. A class
    // name in any letter case finds the class; a routine replaces the one bound at boot; a
    // native the class does not declare shows the binding message, and binding goes on.
    TNativeRegistry natives = NewNativeRegistry();
    // "SYSTEM" in capitals still finds System, and this routine replaces the one bound at boot, so
    // version() gives 77.
    natives.add("SYSTEM", "_n_version", Routine77);
    natives.add("System", "_n_notDeclared", Routine77);
    natives.add("classes.lang.Array", "_n_zz", Routine77);
    natives.add("classes.lang.Array", "_n_aa", Routine77);
    TMessageCapture messages;
    // 4 is the number of registrations handled; the three names no class declares still count,
    // each giving a message.
    EXPECT_EQ(BindNatives(natives), 4);
    // Array's messages come before System's by table order, and _n_zz before _n_aa by registration
    // order, not by name.
    EXPECT_EQ(messages.text(),
              "ClassArray: native function_n_zz is undefined.\n"
              "ClassArray: native function_n_aa is undefined.\n"
              "ClassSystem: native function_n_notDeclared is undefined.\n");
    run("s = new System(); $v = s.version();");
    EXPECT_EQ(global("$v").asInt(), 77);
}

TEST_F(Boot, AMissingClassSourceStopsBoot) {
    std::filesystem::remove(kernel("classes/game/Char.varno"));
    TMessageCapture messages;
    // The throw leaves no kernel behind: Booted() is false and there is no root resource.
    EXPECT_THROW(varno::Boot(), EFileOpenError);
    EXPECT_NE(messages.text().find("Char.varno is not found."), std::string::npos);
    EXPECT_FALSE(Booted());
    EXPECT_EQ(RootResource(), nullptr);
}

TEST_F(Boot, AMissingKernelFileStopsBoot) {
    std::filesystem::remove(kernel("resource.varnores"));
    TMessageCapture messages;
    EXPECT_THROW(varno::Boot(), EFileOpenError);
    EXPECT_NE(messages.text().find("resource.varnores is not found."), std::string::npos);
}

TEST_F(Boot, AClassThatDoesNotCompileStopsBoot) {
    // Appending "function (" leaves Process with a syntax error.
    edit("classes/lang/Process.varno", "native native_init;", "native native_init; function (");
    TMessageCapture messages;
    // A compile failure surfaces as the plain "Initialization Failed", with at least one message
    // holding the details.
    EXPECT_EQ(bootError(), "Initialization Failed");
    EXPECT_GE(messages.count(), 1);
}

TEST_F(Boot, MissingClassesOfTheNativeTable) {
    struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"   <class name=\"System\" src=\"classes\\lang\\System.varno\" category=\"lang\"/>\n",
         "The kernel has no class System: its natives cannot be bound."},
        {"   <class name=\"Object\" src=\"classes\\lang\\Object.varno\" category=\"lang\"/>\n",
         "The kernel has no class classes.lang.Object; the system cannot start."},
        {"   <class name=\"BGM\" src=\"classes\\sound\\BGM.varno\" category=\"sound\"/>\n", "?"},
        {"   <class name=\"CMML\" src=\"classes\\lang\\CMML.varno\" category=\"lang\"/>\n", "booted"},
        {" <resourcelist name=\"usrglobal\">\n </resourcelist>\n",
         "The kernel has no folder usrglobal; the system cannot start."},
    };
    // The original is read once, so each case removes exactly one part from an unchanged file.
    const std::string original = test::ReadBytes(kernel("resource.varnores"));
    for (const auto& c : cases) {
        std::string text = original;
        const std::string line = c.line;
        const std::size_t at = text.find(line);
        ASSERT_NE(at, std::string::npos) << c.line;
        text.erase(at, line.size());
        test::WriteBytes(kernel("resource.varnores"), text);
        TMessageCapture messages;
        // The expected text is the boot's own error; CMML's row can go without stopping boot.
        EXPECT_EQ(bootError(), c.error) << c.line;
        // Each case shuts down, whether boot succeeded or not, so the next boot starts from
        // nothing.
        ShutdownKernel();
    }
}

}  // namespace
}  // namespace varno
