// --help and --version of instmenu and termset: the answer on standard
// output, status 0, and nothing read or written, in an empty directory
// that is also the drive root.
#include <filesystem>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "harness/process_runner.h"

namespace {

struct OptionCase {
    const char* name;
    const char* program;
    const char* option;
    const char* begins;  // how the answer begins
};
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class ProgramOption : public ::testing::TestWithParam<OptionCase> {};

TEST_P(ProgramOption, AnswersAndTouchesNothing) {
    const OptionCase& c = GetParam();
    TempDir empty;
    RunOptions options;
    options.program = c.program;
    options.args = {c.option};
    options.cwd = empty.path();
    options.env = {{"BREVANDOR_DRIVE", empty.path()}};
    const RunResult result = run_program(options);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output.rfind(c.begins, 0), 0u) << result.output;
    EXPECT_TRUE(std::filesystem::is_empty(empty.path())) << "a file was made";
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ProgramOption,
    ::testing::Values(OptionCase{"TermsetHelp", TERMSET_PC_PROGRAM, "--help", "Usage: termset\n"},
                      OptionCase{"TermsetVersion", TERMSET_PC_PROGRAM, "--version",
                                 "termset (Brevandor installation kit) " KIT_VERSION "\n"},
                      OptionCase{"InstmenuHelp", INSTMENU_PROGRAM, "--help", "Usage: instmenu\n"},
                      OptionCase{"InstmenuVersion", INSTMENU_PROGRAM, "--version",
                                 "instmenu (Brevandor installation kit) " KIT_VERSION "\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
