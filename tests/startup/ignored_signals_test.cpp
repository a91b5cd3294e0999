// A signal that whoever started the program ignored (nohup, a background
// job, a script's trap '') stays ignored on a terminal, although the
// program catches every other signal that would end it to put the terminal
// back first.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>

#include "harness/process_runner.h"

namespace {

constexpr char MENU_PROMPT[] = "Select- Quit,#:";

class IgnoredByTheStarter : public ::testing::TestWithParam<int> {};

TEST_P(IgnoredByTheStarter, StaysIgnoredWhileTheTerminalIsRaw) {
    const int signal_number = GetParam();
    RunOptions options;
    options.program = "/bin/sh";
    options.args = {"-c", std::string("trap '' ") + sigabbrev_np(signal_number) + "; exec \"$0\"",
                    INSTMENU_PROGRAM};
    PtySession session(options);
    ASSERT_TRUE(session.wait_for_raw_mode());
    ASSERT_TRUE(session.read_until(MENU_PROMPT));

    session.send_signal(signal_number);
    // Sent before the answer is typed: the program meets the signal first.
    session.type("4\r");
    const RunResult result = session.wait();
    EXPECT_EQ(result.signal, 0) << sigabbrev_np(result.signal);
    EXPECT_EQ(result.exit_status, 5);
    EXPECT_TRUE(same_settings(session.settings_at_start(), session.terminal_settings()));
}

// SIGTSTP is left out: the test's program has no shell to stop it for, so
// the system drops a stop either way.
INSTANTIATE_TEST_SUITE_P(Signals, IgnoredByTheStarter,
                         ::testing::Values(SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGALRM),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
