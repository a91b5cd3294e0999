// A signal that whoever started the program ignored (nohup, a background
// job, a script's trap '') stays ignored on a terminal, although the
// program catches every other signal that would end it to put the terminal
// back first.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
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

// Between putting a handler in place and learning that the signal was
// ignored there is a moment in which a signal would meet the handler.
// Signals sent all through the start-up must still find it ignored.
bool ignores(pid_t pid, int signal_number) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigIgn:", 0) == 0) {
            const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            return (mask >> (signal_number - 1)) & 1u;
        }
    }
    return false;
}

TEST(IgnoredByTheStarterAtStartUp, SignalsSentAllThroughTheStartUpAreIgnored) {
#ifdef __SANITIZE_ADDRESS__
    // A start-up under the sanitizers takes a hundred times as long and
    // tells nothing more about the race: the plain build tries it.
    GTEST_SKIP();
#endif
    int ended_by_signal = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        RunOptions options;
        options.program = "/bin/sh";
        options.args = {"-c", "trap '' INT; exec \"$0\"", INSTMENU_PROGRAM};
        PtySession session(options);
        // From the moment the shell ignores it until the program is raw
        // (or has ended, which leaves the terminal as it was).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!ignores(session.pid(), SIGINT) && std::chrono::steady_clock::now() < deadline) {
        }
        while ((session.terminal_settings().c_lflag & ICANON) != 0 &&
               std::chrono::steady_clock::now() < deadline) {
            for (int i = 0; i < 50; ++i) kill(session.pid(), SIGINT);
        }
        session.type("4\r");
        if (session.wait().signal != 0) ++ended_by_signal;
    }
    EXPECT_EQ(ended_by_signal, 0);
}

}  // namespace
