// Helpers for the page and project tests: a booted kernel and a project directory of pages.
#pragma once

#include <filesystem>
#include <string>

#include "resources/SystemPath.h"
#include "resources/page/Page.h"
#include "resources/page/PageState.h"
#include "resources/project/PrjManager.h"
#include "runtime/Process.h"
#include "startup/KernelFixture.h"

namespace varno::test {

inline std::filesystem::path PageData(const std::string& relative) {
    return std::filesystem::path(VARNO_TEST_DATA) / "pages" / relative;
}

// A booted kernel, and beside it (inside the program directory) a project directory
// "Game" that starts empty.
class TPageFixture : public TKernelFixture {
protected:
    void SetUp() override {
        TKernelFixture::SetUp();
        Boot();
        std::filesystem::create_directories(game());
    }

    std::filesystem::path game() const { return dir() / "Game"; }
    std::string gamePath(const std::string& file) const { return SystemPath(game() / file); }
    // Copies the walker page and its class into the project directory; its system path.
    std::string copyWalker(const std::string& as = "Walker.cmml") {
        std::filesystem::copy_file(PageData("walker/Walker.cmml"), game() / as,
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(PageData("walker/Walker.varno"), game() / "Walker.varno",
                                   std::filesystem::copy_options::overwrite_existing);
        return gamePath(as);
    }
    // Runs the root process for the given number of frames.
    void runFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            TProcess* root = Kernel().rootProcess();
            ASSERT_NE(root, nullptr);
            root->Run();
        }
    }
};

}  // namespace varno::test
