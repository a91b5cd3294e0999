// termcat's command line: --help and --version on standard output with
// status 0, usage errors on standard error with status 2.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tool_run.h"

namespace {

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    // Given without the "termcat: " prefix and without the help hint that follows it; the test
    // adds both.
    std::string message;  // the first line on standard error
};
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

const char kTryHelp[] = "Try 'termcat --help' for more information.\n";

TEST(CommandLine, HelpGoesToStandardOutputWithStatusZero) {
    // Only the first element needs its type spelled out; the other braced lists take it over.
    // "build x --help" lacks -o, so help has to win over the usage error that would otherwise be
    // due.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"list", "--help"}, {"build", "x", "--help"}}) {
        const ToolRun run = run_termcat(args);
        EXPECT_EQ(run.status, 0);
        // rfind with position 0 can match only at the very start, which makes this a "starts with"
        // test.
        EXPECT_EQ(run.out.rfind("Usage: termcat COMMAND", 0), 0u) << run.out;
        EXPECT_NE(run.out.find("consoles [CONFIGUR.DAT] [--catalog SCRNDEF.DAT]"), std::string::npos);
        EXPECT_EQ(run.err, "");
    }
}

TEST(CommandLine, VersionGoesToStandardOutputWithStatusZero) {
    for (const char* option : {"--version", "-V"}) {
        const ToolRun run = run_termcat({option});
        EXPECT_EQ(run.status, 0) << option;
        // KIT_VERSION has to be a string literal, since it is joined to its neighbours by literal
        // concatenation.
        EXPECT_EQ(run.out, "termcat (Brevandor installation kit) " KIT_VERSION "\n");
        EXPECT_EQ(run.err, "");
    }
}

class UsageError : public ::testing::TestWithParam<UsageCase> {};

// The files named in the cases are not created here. The expected messages concern the arguments
// alone, so these have to be judged before a file is opened.
TEST_P(UsageError, GoesToStandardErrorWithStatusTwo) {
    const UsageCase& c = GetParam();
    const ToolRun run = run_termcat(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "termcat: " + c.message + "\n" + kTryHelp);
}

// Options belong to their command: -o is known to build but unknown to dump. In "build -o X.DAT"
// the name is used up as the value of -o, so it is the text file that is missing, while a trailing
// -o is reported for its own missing value. The lower-case -v is not taken for -V.
INSTANTIATE_TEST_SUITE_P(
    Arguments, UsageError,
    ::testing::Values(
        UsageCase{"NoCommand", {}, "no command given"},
        UsageCase{"UnknownCommand", {"show"}, "unknown command \"show\""},
        UsageCase{"OptionInPlaceOfCommand", {"-v"}, "unknown option -v"},
        UsageCase{"UnknownOption", {"list", "--all"}, "unknown option --all for list"},
        UsageCase{"OutputOptionOutsideBuild", {"dump", "-o", "x"}, "unknown option -o for dump"},
        UsageCase{"TwoCatalogs", {"check", "A.DAT", "B.DAT"}, "check takes one catalog file"},
        UsageCase{"BuildWithoutText", {"build", "-o", "X.DAT"}, "build takes one text file"},
        UsageCase{"BuildWithoutOutput", {"build", "x.txt"}, "build needs -o and the catalog to write"},
        UsageCase{"OutputWithoutName", {"build", "x.txt", "-o"}, "option -o needs a file name"},
        UsageCase{"CatalogWithoutName", {"consoles", "--catalog"}, "option --catalog needs a file name"},
        UsageCase{"TwoConfigurations", {"consoles", "A.DAT", "B.DAT"},
                  "consoles takes one configuration file"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
