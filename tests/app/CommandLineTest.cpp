// The command line: options, values and the errors for bad ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "base/Error.h"

namespace varno {
namespace {

// Takes the vector by value and puts "varno" in front as argv[0], so cases list only the
// arguments.
TCommandLine parse(std::vector<const char*> args) {
    args.insert(args.begin(), "varno");
    return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, ReadsOptionsAndPage) {
    // An option takes the next argument as its value; a bare argument is the page.
    const TCommandLine line = parse({"--headless", "--frames", "12", "--root", "/r", "page.cmml"});
    EXPECT_TRUE(line.headless);
    EXPECT_EQ(line.frames, 12);
    EXPECT_EQ(line.root, "/r");
    EXPECT_EQ(line.page, "page.cmml");
    EXPECT_FALSE(line.fullScreen);
    // FULLSCREEN, in capitals and without dashes, also turns full screen on.
    EXPECT_TRUE(parse({"FULLSCREEN"}).fullScreen);
    EXPECT_EQ(parse({"--input", "keys.txt", "g.cmml"}).inputScript, "keys.txt");
    EXPECT_EQ(parse({"--record", "a.varnorec", "g.cmml"}).recordFile, "a.varnorec");
    EXPECT_EQ(parse({"--replay", "a.varnorec"}).replayFile, "a.varnorec");
}

TEST(CommandLine, RejectsBadArguments) {
    // A missing value, a non-number, a negative count, a unit suffix, an unknown option, two
    // pages, and replay together with record or input are all rejected.
    const std::vector<std::vector<const char*>> bad = {
        {"--frames"}, {"--frames", "x"}, {"--input"}, {"--frames", "-3"}, {"--stack-size", "12k"},
        {"--bogus"}, {"a.cmml", "b.cmml"}, {"--replay"},
        // A replay brings its own input; it is not recorded again.
        {"--record", "a", "--replay", "b"}, {"--replay", "b", "--input", "keys.txt"},
    };
    for (const auto& args : bad) {
        // The first argument names the failing case.
        EXPECT_THROW(parse(args), EVarno) << args.front();
    }
}

TEST(CommandLine, HelpNamesEveryOptionTheParserTakes) {
    // Each option with a valid value must parse and must appear in UsageText as two spaces, the
    // option and a space, so a longer option name sharing the prefix does not count.
    const std::vector<std::vector<const char*>> options = {
        {"--help"}, {"--headless"}, {"--verbose"}, {"--frames", "1"}, {"--screenshot", "a.png"}, {"--root", "r"},
        {"--script", "a.varno"}, {"--check", "a.varno"}, {"--list", "a.varno"}, {"--stack-size", "4096"},
        {"--input", "keys.txt"}, {"--record", "a.varnorec"}, {"--replay", "a.varnorec"},
    };
    const std::string help = UsageText();
    for (const auto& args : options) {
        EXPECT_NO_THROW(parse(args)) << args.front();
        EXPECT_NE(help.find(std::string("  ") + args.front() + " "), std::string::npos) << args.front();
    }
}

}  // namespace
}  // namespace varno
