// End-to-end runs of varno --headless --script over the script corpus, comparing what they print.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/TestSupport.h"

namespace varno {
namespace {

namespace fs = std::filesystem;

fs::path Program() { return fs::path(VARNO_BINARY_DIR) / "varno"; }
fs::path Corpus() { return test::DataPath("startup/scripts"); }

struct TRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs the program with arguments in a program directory whose Kernel is the source tree's.
TRun RunProgram(const fs::path& root, const std::string& arguments) {
    const fs::path out = root / "stdout.txt";
    const fs::path err = root / "stderr.txt";
    const std::string command = Quote(Program().string()) + " --headless --root " + Quote(root.string()) + " " +
                                arguments + " >" + Quote(out.string()) + " 2>" + Quote(err.string());
    const int raw = std::system(command.c_str());
    TRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = test::ReadBytes(out);
    run.err = test::ReadBytes(err);
    return run;
}

// What a script file expects, from its comments: "// out: LINE" (standard output, in
// order), "// err: TEXT" (to be found in standard error) and "// exit: N" (default 0);
// "// args: ARGS" adds options to the command line (--frames N bounds the work).
struct TExpectation {
    std::string args;
    std::string out;
    std::vector<std::string> err;
    int status = 0;
};

TExpectation ReadExpectation(const fs::path& file) {
    TExpectation expectation;
    std::istringstream lines(test::ReadBytes(file));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("// out: ", 0) == 0) expectation.out += line.substr(8) + "\n";
        else if (line.rfind("// err: ", 0) == 0) expectation.err.push_back(line.substr(8));
        else if (line.rfind("// exit: ", 0) == 0) expectation.status = std::stoi(line.substr(9));
        else if (line.rfind("// args: ", 0) == 0) expectation.args = line.substr(9) + " ";
    }
    return expectation;
}

class ScriptRun : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (!fs::exists(Program())) GTEST_SKIP() << "the program is not built: " << Program();
        fs::create_directory_symlink(fs::absolute(fs::path(VARNO_TEST_DATA) / ".." / ".." / "Kernel"),
                                     m_root.path() / "Kernel");
    }
    const fs::path& root() const { return m_root.path(); }

private:
    test::TTempDir m_root;
};

TEST_P(ScriptRun, PrintsWhatTheCorpusExpects) {
    const fs::path file = Corpus() / GetParam();
    const TExpectation expected = ReadExpectation(file);
    for (int start = 1; start <= 2; ++start) {  // the second start runs from the compiled-class cache
        const TRun run = RunProgram(root(), expected.args + "--script " + Quote(file.string()));
        EXPECT_EQ(run.status, expected.status) << run.err;
        EXPECT_EQ(run.out, expected.out) << "start " << start;
        for (const std::string& text : expected.err) EXPECT_NE(run.err.find(text), std::string::npos) << run.err;
        if (expected.err.empty()) {
            EXPECT_EQ(run.err, "") << "start " << start;
        }
    }
}

std::vector<std::string> CorpusFiles() {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(Corpus())) {
        if (entry.path().extension() == ".varno") files.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

INSTANTIATE_TEST_SUITE_P(Corpus, ScriptRun, ::testing::ValuesIn(CorpusFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = fs::path(info.param).stem().string();
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

TEST_F(ScriptRun, FilesAndKernelsThatAreNotThere) {
    TRun run = RunProgram(root(), "--script " + Quote((root() / "absent.varno").string()));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("cannot read"), std::string::npos);

    test::TTempDir empty;  // a program directory without a kernel
    test::WriteBytes(empty.path() / "ok.varno", "x = 1;");
    run = RunProgram(empty.path(), "--script " + Quote((empty.path() / "ok.varno").string()));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("resource.varnores is not found."), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(empty.path() / "Temp" / "c123_okvarno"));
}

TEST_F(ScriptRun, AScriptWithoutOutputSucceedsQuietly) {
    test::WriteBytes(root() / "quiet.varno", "x = 1 + 2;\r\ny = x;\r\n");
    const TRun run = RunProgram(root(), "--script " + Quote((root() / "quiet.varno").string()));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(fs::exists(root() / "Temp" / "c123_kernelclasseslangObjectvarno"));
}

TEST_F(ScriptRun, CheckCompilesAgainstTheKernel) {
    struct TCase {
        const char* source;
        int status;
        const char* error;  // after "FILE:"
    };
    const TCase cases[] = {
        {"function f(a) { return a + 1; }\ny = f(2);\n", 0, ""},
        {"x = 1;\ny = new Nope();\n", 1, "2:15: Probe:Nope is not defined.\n"},
        {"extends Missing;\nx = 1;\n", 1, "1:1: Probe:Missing is undefined.\n"},
        {"x = ;\n", 1, "1:3: Syntax Error\n"},
    };
    const fs::path file = root() / "Probe.varno";
    for (const TCase& c : cases) {
        test::WriteBytes(file, c.source);
        const TRun run = RunProgram(root(), "--check " + Quote(file.string()));
        EXPECT_EQ(run.status, c.status) << c.source;
        EXPECT_EQ(run.err, c.status == 0 ? std::string() : file.string() + ":" + c.error) << c.source;
    }
}

TEST_F(ScriptRun, ListPrintsEveryBlockOfTheClass) {
    const fs::path file = root() / "Listed.varno";
    test::WriteBytes(file, "function f(a) { return a + 1; }\ny = f(2);\n");
    const TRun run = RunProgram(root(), "--list " + Quote(file.string()));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("class Listed\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("function f(a)\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(":SCall 1,"), std::string::npos) << run.out;
}

// Files that are not what they seem: a FIFO without a writer, a device that never ends and
// a huge sparse file are refused by name at once, whatever they stand in for.
TEST_F(ScriptRun, FilesThatAreNoRegularFilesOrTooLargeAreRefused) {
    const fs::path fifo = root() / "fifo.varno";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    TRun run = RunProgram(root(), "--script " + Quote(fifo.string()));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("fifo.varno is not a regular file."), std::string::npos) << run.err;

    const fs::path zero = root() / "zero.varno";
    fs::create_symlink("/dev/zero", zero);
    run = RunProgram(root(), "--check " + Quote(zero.string()));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("zero.varno is not a regular file."), std::string::npos) << run.err;

    const fs::path sparse = root() / "sparse.varno";
    test::WriteBytes(sparse, "x = 1;");
    fs::resize_file(sparse, std::uintmax_t{3} << 30);
    run = RunProgram(root(), "--script " + Quote(sparse.string()));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("sparse.varno is larger than"), std::string::npos) << run.err;

    // The kernel resource file as a FIFO: the start fails with its name.
    test::TTempDir program;
    fs::create_directories(program.path() / "Kernel");
    ASSERT_EQ(mkfifo((program.path() / "Kernel" / "resource.varnores").c_str(), 0600), 0);
    test::WriteBytes(program.path() / "ok.varno", "x = 1;");
    run = RunProgram(program.path(), "--script " + Quote((program.path() / "ok.varno").string()));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("resource.varnores is not a regular file."), std::string::npos) << run.err;
}

// Cache files that cannot be what they claim are dropped and their classes compiled from
// source: a FIFO, an endless device, and the cache of another class (same source date).
TEST_F(ScriptRun, BadCacheFilesAreDroppedAndTheStartGoesOn) {
    // A kernel of our own whose class sources all carry one date, so that any cache
    // file's recorded date matches any class.
    test::TTempDir program;
    fs::copy(fs::path(VARNO_TEST_DATA) / ".." / ".." / "Kernel", program.path() / "Kernel",
             fs::copy_options::recursive);
    const auto date = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& entry : fs::recursive_directory_iterator(program.path() / "Kernel")) {
        if (entry.path().extension() == ".varno") fs::last_write_time(entry.path(), date);
    }
    const fs::path script = program.path() / "hello.varno";
    test::WriteBytes(script, "t = \"ab\";\r\nprint(t.repeat(2));\r\n");
    TRun run = RunProgram(program.path(), "--script " + Quote(script.string()));
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.out, "abab\n");

    const fs::path temp = program.path() / "Temp";
    const fs::path object = temp / "c123_kernelclasseslangObjectvarno";
    const fs::path string = temp / "c123_kernelclasseslangStringvarno";
    const fs::path array = temp / "c123_kernelclasseslangArrayvarno";
    const fs::path process = temp / "c123_kernelclasseslangProcessvarno";
    ASSERT_TRUE(fs::exists(object) && fs::exists(string) && fs::exists(array) && fs::exists(process));
    // String's cache holds Object's class and the other way round.
    const std::string objectBytes = test::ReadBytes(object);
    test::WriteBytes(object, test::ReadBytes(string));
    test::WriteBytes(string, objectBytes);
    fs::remove(array);
    ASSERT_EQ(mkfifo(array.c_str(), 0600), 0);
    fs::remove(process);
    fs::create_symlink("/dev/zero", process);

    for (int start = 1; start <= 2; ++start) {  // the second start finds the caches rewritten
        run = RunProgram(program.path(), "--script " + Quote(script.string()));
        EXPECT_EQ(run.status, 0) << "start " << start << "\n" << run.err;
        EXPECT_EQ(run.out, "abab\n") << "start " << start;
        EXPECT_EQ(run.err, "") << "start " << start;
    }
    EXPECT_TRUE(fs::is_regular_file(array));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(process)));
    EXPECT_NE(test::ReadBytes(object), test::ReadBytes(string));
}

}  // namespace
}  // namespace varno
