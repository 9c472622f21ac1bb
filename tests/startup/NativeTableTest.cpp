// The native registry and table against the kernel: every declared native is bound or listed as not built yet.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "KernelFixture.h"
#include "base/Error.h"
#include "base/MessageBox.h"
#include "runtime/CaseFold.h"
#include "runtime/Function.h"
#include "runtime/RTTI.h"
#include "startup/NativeTable.h"
#include "startup/NotBuiltNatives.h"

namespace varno {
namespace {

void Nothing(TValue*, std::int32_t, std::int32_t) {}

std::string RegistrationError(TNativeRegistry& natives, const char* className, const char* name,
                              TNativeRoutine routine) {
    try {
        natives.add(className, name, routine);
    } catch (const EVarno& e) {
        return e.what();
    }
    return "registered";
}

TEST(NativeRegistry, TakesEachNativeOfATableClassOnce) {
    TNativeRegistry natives = NewNativeRegistry();
    natives.add("System", "_n_version", Nothing);
    struct {
        const char* className;
        const char* name;
        TNativeRoutine routine;
        const char* result;
    } cases[] = {
        {"classes.no.Such", "x", Nothing, "The native classes.no.Such.x is registered for a class that is not in the native table."},
        // The table spells the root class with its dotted name, not its alias.
        {"Object", "print", Nothing, "The native Object.print is registered for a class that is not in the native table."},
        {"system", "_N_VERSION", Nothing, "The native system._N_VERSION is registered twice."},
        {"System", "_n_exit", nullptr, "The native System._n_exit is registered without a routine."},
        {"classes.LANG.array", "native_add", Nothing, "registered"},
        {"ProjectManager", "_n_x", Nothing, "registered"},  // a class of two rows is one class
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RegistrationError(natives, c.className, c.name, c.routine), c.result) << c.className << "." << c.name;
    }
    ASSERT_EQ(natives.nativesOf("CLASSES.lang.Array").size(), 1u);
    EXPECT_EQ(natives.nativesOf("classes.lang.Array")[0].className, "classes.lang.Array");  // the table's spelling
    EXPECT_EQ(natives.find("system", "_N_version"), Nothing);
    EXPECT_EQ(natives.find("System", "_n_exit"), nullptr);
    EXPECT_EQ(natives.records().size(), 3u);

    // Registering the built natives twice is the same fault, not a silent second copy.
    TNativeRegistry built = NewNativeRegistry();
    RegisterBuiltNatives(built);
    EXPECT_THROW(RegisterBuiltNatives(built), EVarno);
}

TEST(NativeTable, RowsInOrder) {
    int row = 0;
    for (const TNativeTableClass& entry : NativeTable()) {
        EXPECT_TRUE(entry.row == row || entry.row == row + 1) << entry.className;
        row = entry.row;
    }
    EXPECT_EQ(row, 24);
}

class NativeTableKernel : public test::TKernelFixture {
protected:
    static std::vector<TRTTI*> classes() { return test::TreeClasses(); }
};

// The kernel's classes declare their natives in their sources; after boot each of them is
// bound to a routine, or it is on the list of natives not built yet and keeps the
// placeholder. Nothing is both, and the list names only natives the kernel declares.
TEST_F(NativeTableKernel, EveryDeclaredNativeIsBoundOrNotBuiltYet) {
    TMessageCapture messages;
    varno::Boot();
    EXPECT_EQ(messages.text(), "") << "every registered native is declared by its class";

    TNativeRegistry registered = NewNativeRegistry();
    RegisterBuiltNatives(registered);
    std::set<std::pair<TRTTI*, std::string>> notBuilt;
    for (const TNativeName& native : NotBuiltNatives()) {
        const std::string what = std::string(native.className) + "." + std::string(native.name);
        TRTTI* cls = FindClass(native.className);
        ASSERT_NE(cls, nullptr) << what;
        const TFunction* method = cls->MethodByName(native.name);
        EXPECT_TRUE(method != nullptr && !method->isByteCode() && method->Owner() == cls)
            << what << " is not a native its class declares";
        EXPECT_TRUE(notBuilt.insert({cls, FoldCase(native.name)}).second) << what << " is listed twice";
        EXPECT_EQ(registered.find(native.className, native.name), nullptr) << what << " is registered";
    }

    std::size_t declared = 0;
    for (TRTTI* cls : classes()) {
        for (TFunction* method : cls->Methods()) {
            if (method->isByteCode() || method->Owner() != cls) continue;
            ++declared;
            const bool bound = static_cast<TNativeFunction*>(method)->Routine() != NativeNotImplemented;
            const bool listed = notBuilt.count({cls, FoldCase(method->NameText())}) > 0;
            EXPECT_NE(bound, listed) << FullName(*cls) << "." << method->NameText()
                                     << (bound ? " is bound and listed as not built"
                                               : " is neither bound nor listed as not built");
        }
    }
    // Boot's generate is bound by boot after the table (BindPageGeneration), not registered.
    constexpr std::size_t kBoundAfterTable = 1;
    EXPECT_EQ(declared, registered.records().size() + NotBuiltNatives().size() + kBoundAfterTable);
    // With every class of the kernel there, each registered native is bound once.
    EXPECT_EQ(BindNativeTable(), static_cast<int>(registered.records().size()));
}

// A native not built yet keeps the placeholder: a script that calls it ends with its error.
TEST_F(NativeTableKernel, ANotBuiltNativeRaisesWhenCalled) {
    varno::Boot();
    for (const TNativeName& native : {NotBuiltNatives().front(), NotBuiltNatives().back()}) {
        TMessageCapture messages;
        EXPECT_EQ(Eval("extends " + std::string(native.className) + "; " + std::string(native.name) + "();"),
                  kEvalRunError);
        EXPECT_NE(messages.text().find("native Method is not implemented."), std::string::npos) << messages.text();
    }
}

}  // namespace
}  // namespace varno
