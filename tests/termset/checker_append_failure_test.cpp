// The last step of the CONFIG.SYS check, positioning \CONFIG.SYS and adding
// the missing lines, reports its failures instead of passing them off as a
// changed file.
#include "scripted_host.h"
#include "termset/config_sys.h"
#include "termset/state.h"

namespace {

struct AppendFailure {
    const char* what;
    DosFault fault;
    int fio_error;
    // The planted fault takes the undoing end-of-file mark too: a full disk
    // turns it into a write of no bytes, which ends the file where the
    // addition began.
    std::string config_sys_after;
};

const std::string OLD_CONFIG = "BUFFERS=10\r\n";

void PrintTo(const AppendFailure& c, std::ostream* os) { *os << c.what; }

class CheckerAppendFailure : public ScriptedHost,
                             public ::testing::WithParamInterface<AppendFailure> {};

TEST_P(CheckerAppendFailure, IsReportedOnConfigSysAfterACompleteBackup) {
    const AppendFailure& c = GetParam();
    write_file("CONFIG.SYS", OLD_CONFIG);
    keys("ab");  // \ANSI.SYS missing, then the report's wait
    plant(c.fault);

    int status = -1;
    try {
        check_config_sys();
    } catch (const ProgramEnded& ended) {
        status = ended.status;
    }

    EXPECT_EQ(status, 2);
    const std::string expected =
        "\r\nChecking for \\ANSI.SYS\r\n"
        "\\ANSI.SYS not found. Assuming not needed.\r\n"
        "\r\nPress any key to continue:\r\n"
        "Checking for \\CONFIG.SYS\r\n"
        "\\CONFIG.SYS found. Checking for completeness\r\n"
        "\\CONFIG.SYS is missing information. Adding.\r\n"
        "\r\n\r\nFIO ERROR #" + std::to_string(c.fio_error) +
        " while accessing file \\CONFIG.SYS\r\n\r\n";
    EXPECT_EQ(console(), expected);
    EXPECT_EQ(read_file("CONFIG.OLD"), OLD_CONFIG + "\x1a");
    EXPECT_EQ(read_file("CONFIG.SYS"), c.config_sys_after);
}

INSTANTIATE_TEST_SUITE_P(
    LastStep, CheckerAppendFailure,
    ::testing::Values(
        AppendFailure{"SeekFails", {DOS_SEEK, "\\CONFIG.SYS", "\\CONFIG.OLD", 0, 25}, 11, OLD_CONFIG},
        AppendFailure{"WriteFails", {DOS_WRITE, "\\CONFIG.SYS", "", 0, 29}, 9, OLD_CONFIG},
        AppendFailure{"DiskFull", {DOS_WRITE, "\\CONFIG.SYS", "", 0, 0}, 5, OLD_CONFIG}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
