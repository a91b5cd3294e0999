// The shipped install procedure (demo/install.sh) driven through a pipe, as
// an operator's answers reach it: every status of instmenu and of termset
// it acts on, and a menu killed from outside.
#include <csignal>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "e2e_instmenu/menu_screen.h"
#include "harness/child_process.h"
#include "harness/process_runner.h"

namespace {

const char kCompleteConfigSys[] = "DEVICE=ANSI.SYS\r\nFILES=20\r\n";

// A kit directory that is also the drive root, and a directory that puts
// the programs on PATH under their own names, as an installation does.
class ProcedureKit {
public:
    ProcedureKit() {
        symlink(INSTMENU_PROGRAM, bin_.file("instmenu").c_str());
        symlink(TERMSET_PC_PROGRAM, bin_.file("termset").c_str());
        write_file(kit_.file("SCRNDEF.DAT"), read_file(SAMPLE_CATALOG_PATH));
        write_file(kit_.file("ANSI.SYS"), "driver");
        write_file(kit_.file("CONFIG.SYS"), kCompleteConfigSys);
    }

    const TempDir& dir() const { return kit_; }

    // sh runs the procedure; its standard error goes to errors().
    RunOptions procedure(const std::string& keys) const {
        RunOptions options = program("/bin/sh", keys);
        options.args = {"-c", "exec sh \"$0\" 2>\"$1\"", INSTALL_PROCEDURE, bin_.file("errors")};
        return options;
    }
    std::string errors() const { return read_file(bin_.file("errors")); }
    // termset on its own, as the procedure starts it.
    RunOptions termset(const std::string& keys) const { return program(bin_.file("termset"), keys); }

private:
    RunOptions program(const std::string& path, const std::string& keys) const {
        RunOptions options;
        options.program = path;
        options.input = keys;
        options.cwd = kit_.path();
        const char* path_variable = std::getenv("PATH");
        options.env = {{"PATH", bin_.path() + ":" + (path_variable != nullptr ? path_variable : "/usr/bin:/bin")},
                       {"BREVANDOR_DRIVE", kit_.path()}};
        return options;
    }

    TempDir bin_;
    TempDir kit_;
};

const char* const kModules[] = {"General Ledger",  "Accounts Payable", "Payroll",
                                "Accounts Receivable", "Inventory Control", "Purchase Orders",
                                "Point of Sale",   "Billing",          "Order Entry",
                                "Work in Process", "Customer Information", "Fixed Assets",
                                "Sample Data Files"};

TEST(InstallProcedure, InstallsEachModuleAndComesBackToTheMenu) {
    for (int module = 1; module <= 13; ++module) {
        SCOPED_TRACE("module " + std::to_string(module));
        ProcedureKit kit;
        const std::string answer = std::to_string(module) + "\r";
        // The end of the input then quits the menu drawn again.
        const RunResult result = run_program(kit.procedure(answer));
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_TRUE(same_bytes(expand_screens("<menu>" + answer + "\nInstalling module " +
                                              std::to_string(module) + ", " + kModules[module - 1] +
                                              " ...\n<menu>\nInstallation ended.\n"),
                               result.output));
        EXPECT_EQ(kit.errors(), "");
    }
}

TEST(InstallProcedure, EndsWhenTheOperatorQuits) {
    ProcedureKit kit;
    const RunResult result = run_program(kit.procedure("q\r1\r"));
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_TRUE(same_bytes(expand_screens("<menu>q\r\nInstallation ended.\n"), result.output));
    EXPECT_EQ(kit.errors(), "");
}

struct TermsetCase {
    const char* name;
    void (*arrange)(const TempDir& kit);
    std::string termset_keys;
    int termset_status;
    std::string message;     // what the procedure says after termset
    int procedure_status;    // -1: it goes back to the menu, which then quits
    std::string errors;      // what it says on standard error
};
void PrintTo(const TermsetCase& c, std::ostream* os) { *os << c.name; }

class UtilitiesChoice : public ::testing::TestWithParam<TermsetCase> {};

TEST_P(UtilitiesChoice, RunsTermsetAndActsOnItsStatus) {
    const TermsetCase& c = GetParam();
    // termset's own bytes, from a run of it alone on a kit of the same state.
    ProcedureKit alone;
    c.arrange(alone.dir());
    const RunResult termset = run_program(alone.termset(c.termset_keys));
    ASSERT_EQ(termset.exit_status, c.termset_status);

    ProcedureKit kit;
    c.arrange(kit.dir());
    const RunResult result = run_program(kit.procedure("99\r" + c.termset_keys));
    std::string expected = expand_screens("<menu>99\r\n") + termset.output + "\n" + c.message;
    EXPECT_EQ(kit.errors(), c.errors);
    if (c.procedure_status < 0) {
        expected += expand_screens("<menu>\nInstallation ended.\n");
        EXPECT_EQ(result.exit_status, 0);
    } else {
        EXPECT_EQ(result.exit_status, c.procedure_status);
    }
    EXPECT_TRUE(same_bytes(expected, result.output));
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, UtilitiesChoice,
    ::testing::Values(
        TermsetCase{"TerminalSetUp", [](const TempDir&) {}, "3\rQ\r", 0, "The terminal is set up.\n", -1, ""},
        TermsetCase{"ConfigSysChanged",
                    [](const TempDir& kit) { unlink(kit.file("CONFIG.SYS").c_str()); }, "kQ\r", 1,
                    "CONFIG.SYS was changed: restart the machine before you install modules.\n", -1, ""},
        TermsetCase{"FileError",
                    [](const TempDir& kit) { chmod(kit.file("SCRNDEF.DAT").c_str(), 0444); }, "k", 2,
                    "", 2, "termset reported a file error; the installation stops.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Output of a running procedure, read until text has come or the time is up.
bool read_until(int fd, const std::string& text, std::string& output, Clock::time_point deadline) {
    while (output.find(text) == std::string::npos) {
        pollfd ready = {fd, POLLIN, 0};
        if (poll(&ready, 1, ms_until(deadline)) <= 0) return false;
        char piece[4096];
        const ssize_t n = read(fd, piece, sizeof piece);
        if (n <= 0) return false;
        output.append(piece, static_cast<size_t>(n));
    }
    return true;
}

// The one child of the shell: the program it runs.
pid_t only_child_of(pid_t shell) {
    std::ifstream children("/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) + "/children");
    pid_t child = -1;
    children >> child;
    return child;
}

TEST(InstallProcedure, StopsWhenTheMenuIsKilled) {
    ProcedureKit kit;
    int input[2], output[2];
    ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
    const pid_t shell = start_child(kit.procedure(""), input[0], output[1], -1);
    close(input[0]);
    close(output[1]);
    ASSERT_GT(shell, 0);

    const Clock::time_point deadline = deadline_after(10000);
    std::string seen;
    ASSERT_TRUE(read_until(output[0], "Select- Quit,#:", seen, deadline)) << seen;
    const pid_t menu = only_child_of(shell);
    ASSERT_GT(menu, 0);
    ASSERT_EQ(kill(menu, SIGTERM), 0);
    read_until(output[0], "\x04never", seen, deadline);  // everything up to the end
    close(input[1]);
    close(output[0]);
    RunResult result;
    collect_child(shell, deadline, result);

    EXPECT_EQ(result.exit_status, 128 + SIGTERM);
    EXPECT_TRUE(same_bytes(expand_screens("<menu>\n"), seen));
    // The shell may tell of the kill first, in words of its own.
    const std::string stop = "instmenu was killed by signal 15; the installation stops.\n";
    const std::string errors = kit.errors();
    EXPECT_TRUE(errors.size() >= stop.size() && errors.substr(errors.size() - stop.size()) == stop) << errors;
}

}  // namespace
