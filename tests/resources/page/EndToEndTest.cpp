// The program opens a page given on its command line and runs it: the generator-made Char moves.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "resources/page/PageFixture.h"
#include "support/TestSupport.h"

namespace varno::test {
namespace {

std::string RunProgram(const std::string& arguments) {
    const std::string command = std::string(VARNO_BINARY_DIR) + "/varno " + arguments + " 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
        pclose(pipe);
    }
    return output;
}

TEST(PageEndToEnd, HeadlessRunOfAPageMovesItsGeneratedChar) {
    TTempDir dir;
    for (const char* file : {"Walker.cmml", "Walker.varno"}) {
        std::filesystem::copy_file(PageData(std::string("walker/") + file), dir.path() / file);
    }
    const std::string output = RunProgram("--headless --frames 60 " + (dir.path() / "Walker.cmml").string());
    // Ten plus three pixels a frame for fifty frames.
    EXPECT_NE(output.find("walker at 160"), std::string::npos) << output;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "default.varnoprj"));
}

}  // namespace
}  // namespace varno::test
