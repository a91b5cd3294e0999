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
// The procedure's wait after a message that the next screen would scroll
// away, as a pipe shows it: the prompt, then the line ended for it.
const char kWait[] = "Press Enter to go on\n";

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
        // Enter at the wait; the end of the input then quits the menu drawn
        // again.
        const RunResult result = run_program(kit.procedure(answer + "\n"));
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_TRUE(same_bytes(expand_screens("<menu>" + answer + "\nInstalling module " +
                                              std::to_string(module) + ", " + kModules[module - 1] +
                                              " ...\n" + kWait + "<menu>\nInstallation ended.\n"),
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
    std::string message;     // what the procedure says after termset, with its wait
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
    // Enter at the wait, then the answer of a module, which a procedure that
    // stops must not install.
    const RunResult result = run_program(kit.procedure("99\r" + c.termset_keys + "\n3\r\n"));
    std::string expected = expand_screens("<menu>99\r\n") + termset.output + "\n" + c.message;
    EXPECT_EQ(kit.errors(), c.errors);
    if (c.procedure_status < 0) {
        expected += expand_screens("<menu>3\r\nInstalling module 3, Payroll ...\n") + kWait +
                    expand_screens("<menu>\nInstallation ended.\n");
        EXPECT_EQ(result.exit_status, 0);
    } else {
        EXPECT_EQ(result.exit_status, c.procedure_status);
    }
    EXPECT_TRUE(same_bytes(expected, result.output));
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, UtilitiesChoice,
    ::testing::Values(
        TermsetCase{"TerminalSetUp", [](const TempDir&) {}, "3\rQ\r", 0,
                    std::string("The terminal is set up.\n") + kWait, -1, ""},
        TermsetCase{"ConfigSysChanged",
                    [](const TempDir& kit) { unlink(kit.file("CONFIG.SYS").c_str()); }, "kQ\r", 1,
                    std::string("CONFIG.SYS was changed: restart the machine, then run the installation again.\n") +
                        kWait,
                    1, ""},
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

// make demo: the procedure on the built programs in a kit of its own. After
// termset changed \CONFIG.SYS the run stops there, and the next run, as
// after a restart, finds it complete, and shows that before the menu.
TEST(Demo, StopsAtTheRestartAndGoesOnInTheNextRun) {
    TempDir kit;
    RunOptions demo;
    demo.program = "/bin/sh";
    demo.args = {RUN_DEMO_SCRIPT, BUILD_DIRECTORY};
    demo.cwd = kit.path();
    const char* path_variable = std::getenv("PATH");
    demo.env = {{"PATH", path_variable != nullptr ? path_variable : "/usr/bin:/bin"},
                {"KIT", kit.file("kit")},
                {"FRESH", "1"}};
    const std::string restart =
        "CONFIG.SYS was changed: restart the machine, then run the installation again.\n" + std::string(kWait);

    // Start, 99, the two waits of the check (no \ANSI.SYS), Q, Enter.
    demo.input = "\n99\rabQ\r\n3\r\n";
    const RunResult first = run_program(demo);
    EXPECT_EQ(first.exit_status, 0);
    EXPECT_NE(first.output.find(restart + "The procedure ended with status 1"), std::string::npos)
        << first.output;
    EXPECT_EQ(first.output.find("Installing module"), std::string::npos) << "installed after the restart message";

    // Start, the Enter after the check's verdict shown, 99, the check's
    // wait, Q, Enter.
    demo.env[2].second = "0";
    demo.input = "\n\n99\raQ\r\n";
    const RunResult second = run_program(demo);
    EXPECT_EQ(second.exit_status, 0);
    EXPECT_NE(second.output.find("  \\CONFIG.SYS checks ok!\n" + std::string(kWait)), std::string::npos)
        << "the verdict is not shown before the menu: " << second.output;
    EXPECT_NE(second.output.find("termcat consoles"), std::string::npos);
    EXPECT_NE(second.output.find("The terminal is set up.\n" + std::string(kWait)), std::string::npos);
    EXPECT_NE(second.output.find("Installation ended.\nThe procedure ended with status 0"), std::string::npos);
}

}  // namespace
