// The sample games of Usr/: each page runs headless with a scripted input file, and what it
// shows at fixed frames matches the golden pictures of tests/data/games
// (VARNO_UPDATE_GOLDEN=1 rewrites them). The default project opens without a page argument.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/image/ImageFile.h"
#include "support/TestSupport.h"
#include "support/graphics/GoldenImage.h"

namespace varno {
namespace {

namespace fs = std::filesystem;

fs::path SourceDir() { return fs::absolute(fs::path(VARNO_TEST_DATA) / ".." / ".."); }
fs::path Program() { return fs::path(VARNO_BINARY_DIR) / "varno"; }

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The pages a run's log says it loaded, in order.
std::vector<std::string> PagesLoaded(const std::string& log) {
    std::vector<std::string> pages;
    std::istringstream lines(log);
    const std::string mark = "Loading Page ";
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(mark)) pages.push_back(line.substr(mark.size()));
    }
    return pages;
}

struct TRun {
    int status = -1;
    std::string out;
    std::string err;
};

// A program directory of its own for each test, with the kernel of the source tree linked in
// and a copy of Usr/ (running a page writes its project's files there).
class SampleGames : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(Program())) GTEST_SKIP() << "the program is not built: " << Program();
        fs::create_directory_symlink(SourceDir() / "Kernel", m_root.path() / "Kernel");
        fs::copy(SourceDir() / "Usr", m_root.path() / "Usr", fs::copy_options::recursive);
    }

    // Runs the page Usr/game.cmml (the default project's main page when game is empty) for
    // frames frames with the given input file (empty: none), the log on standard error.
    TRun play(const std::string& game, int frames, const fs::path& input, const fs::path& shot) {
        std::string command = Quoted(Program()) + " --headless --verbose --root " + Quoted(m_root.path()) +
                              " --frames " + std::to_string(frames) + " --screenshot " + Quoted(shot);
        if (!input.empty()) command += " --input " + Quoted(input);
        if (!game.empty()) command += " " + Quoted(m_root.path() / "Usr" / (game + ".cmml"));
        return runCommand(command);
    }

    TRun runCommand(const std::string& command) {
        const fs::path out = m_root.path() / "out.txt";
        const fs::path err = m_root.path() / "err.txt";
        const int raw = std::system((command + " >" + Quoted(out) + " 2>" + Quoted(err)).c_str());
        TRun run;
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = ReadAll(out);
        run.err = ReadAll(err);
        return run;
    }

    fs::path file(const std::string& name) const { return m_root.path() / name; }

    test::TTempDir m_root;
};

struct TGameCase {
    const char* game;
    std::vector<int> frames;  // a picture after each of these numbers of frames
};

TEST_F(SampleGames, EachGameShowsItsGoldenPicturesWithScriptedInput) {
    const TGameCase cases[] = {
        {"", {120}},
        {"shooter", {300, 600}},
        {"puzzle", {150, 600}},
        {"mole", {300, 600}},
    };
    for (const TGameCase& c : cases) {
        for (const int frames : c.frames) {
            const std::string game = *c.game != 0 ? c.game : "title";
            const std::string name = game + "_" + std::to_string(frames);
            SCOPED_TRACE(name);
            const fs::path shot = file(name + ".png");
            const TRun run = play(c.game, frames, test::DataPath("games/" + game + ".input"), shot);
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.err.find("rror"), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("Loading Page " ), std::string::npos) << run.err;
            ASSERT_TRUE(fs::exists(shot));
            test::ExpectMatchesGolden(ReadImageFile(shot.string()), name, "games");
        }
    }
}

TEST_F(SampleGames, EscapeAsksForTheTitlePage) {
    const fs::path input = file("escape.input");
    std::ofstream(input) << "# leave at once\n20 key 27 down\n22 key 27 up\n";
    for (const char* game : {"shooter", "puzzle", "mole"}) {
        SCOPED_TRACE(game);
        const TRun run = play(game, 100, input, file("escape.png"));
        EXPECT_EQ(run.status, 0) << run.err;
        // The game's page loads first, the title's after it.
        const std::vector<std::string> loads = PagesLoaded(run.err);
        ASSERT_GE(loads.size(), 2u) << run.err;
        EXPECT_TRUE(loads.front().ends_with(std::string("Usr\\") + game + ".cmml")) << loads.front();
        EXPECT_TRUE(loads.back().ends_with("Usr\\title.cmml")) << loads.back();
    }
}

TEST_F(SampleGames, ABadInputFileStopsTheRunWithItsLine) {
    const fs::path input = file("bad.input");
    std::ofstream(input) << "10 key 39 down\n\n12 key 39 sideways\n";
    const TRun run = play("puzzle", 10, input, file("bad.png"));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("bad.input:3: a key goes down or up, not \"sideways\""), std::string::npos) << run.err;
}

// A best score asks for the player's name (answered by the input script) and goes to
// files/hiscore.txt next to the pages; the next run's title shows both.
TEST_F(SampleGames, ABestScoreAndItsPlayerAreKeptInTheFilesFolder) {
    const fs::path input = file("best.input");
    std::ofstream(input) << ReadAll(test::DataPath("games/puzzle.input")) << "\n100 input ok Ann Lee\n";
    const TRun run = play("puzzle", 300, input, file("best.png"));
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string kept = ReadAll(m_root.path() / "Usr" / "files" / "hiscore.txt");
    EXPECT_EQ(kept, "$hiPuzzle=193=Ann Lee\r\n");
    // Without answers the box closes with "Cancel" and the name stays as it was.
    const TRun again = play("puzzle", 300, test::DataPath("games/puzzle.input"), file("again.png"));
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(ReadAll(m_root.path() / "Usr" / "files" / "hiscore.txt"), kept);
}

TEST_F(SampleGames, AMissingPageArgumentIsReported) {
    const TRun run = runCommand(Quoted(Program()) + " --headless --root " + Quoted(m_root.path()) + " --frames 5 " +
                                Quoted(file("nothing.cmml")));
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.err.find("nothing.cmml does not exist"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(file("nothing.cmml")));
}

}  // namespace
}  // namespace varno
