// The main of the suites that use the runtime: each iteration of the tests runs in a fresh kernel context.
#include "support/kernel/KernelMain.h"

#include <gtest/gtest.h>

#include <memory>

#include "runtime/Kernel.h"

namespace varno::test {
namespace {

std::unique_ptr<TKernel> s_kernel;

// Iterations (--gtest_repeat) start from nothing, as separate runs of the program would.
class TKernelPerIteration final : public ::testing::EmptyTestEventListener {
public:
    void OnTestIterationStart(const ::testing::UnitTest&, int) override { StartRunKernel(); }
    void OnTestIterationEnd(const ::testing::UnitTest&, int) override { EndRunKernel(); }
};

}  // namespace

void EndRunKernel() { s_kernel.reset(); }

void StartRunKernel() {
    if (!s_kernel) s_kernel = std::make_unique<TKernel>();
}

}  // namespace varno::test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new varno::test::TKernelPerIteration);
    return RUN_ALL_TESTS();
}
