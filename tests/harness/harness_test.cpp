// The harness itself, against the shell: the e2e suites trust what it
// reports about exit statuses, signals, output bytes and the terminal.
#include "harness/process_runner.h"

#include <csignal>

#include <gtest/gtest.h>

namespace {

// Five seconds is half the default limit, so a hung script fails sooner; a test that needs other
// settings changes the returned options before the run.
RunOptions shell(const std::string& script, const std::string& input = "") {
    RunOptions options;
    options.program = "/bin/sh";
    options.args = {"-c", script};
    options.input = input;
    options.timeout_ms = 5000;
    return options;
}

TEST(PipeRun, PassesInputThroughAndReportsTheExitStatus) {
    // The explicit length 6 keeps the NUL, which would otherwise end the text after "a". The
    // 200000 bytes that follow exceed the 65536 a Linux pipe holds by default, so cat can finish
    // only if its output is read while input is still being written.
    const std::string input = std::string("a\0b\r\n\xff", 6) + std::string(200000, 'x');
    const RunResult result = run_program(shell("cat; exit 7", input));
    EXPECT_TRUE(same_bytes(input, result.output));
    EXPECT_EQ(result.exit_status, 7);
    EXPECT_EQ(result.signal, 0);
    EXPECT_FALSE(result.timed_out);
}

TEST(PipeRun, ReportsTheEndingSignal) {
    const RunResult result = run_program(shell("kill -TERM $$"));
    EXPECT_EQ(result.exit_status, -1);
    EXPECT_EQ(result.signal, SIGTERM);
}

TEST(PipeRun, KillsAProgramThatDoesNotEnd) {
    // exec puts sleep in the shell's place, so the kill after 200 ms strikes the sleeping process
    // itself and leaves no orphan behind.
    RunOptions options = shell("exec sleep 30");
    options.timeout_ms = 200;
    const RunResult result = run_program(options);
    EXPECT_TRUE(result.timed_out);
    EXPECT_EQ(result.signal, SIGKILL);
}

TEST(PipeRun, AProgramThatIgnoresItsInputDoesNotStallTheRun) {
    const RunResult result = run_program(shell("exit 3", std::string(1 << 20, 'k')));
    EXPECT_EQ(result.exit_status, 3);
}

TEST(PipeRun, GivesTheChildItsDirectoryAndEnvironment) {
    TempDir dir;
    RunOptions options = shell("pwd; printf '%s' \"$BREV_TEST\" > out.txt");
    options.cwd = dir.path();
    options.env = {{"BREV_TEST", "given"}};
    const RunResult result = run_program(options);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_NE(result.output.find("brevandor-test-"), std::string::npos);
    EXPECT_EQ(read_file(dir.file("out.txt")), "given");
}

TEST(PtyRun, TypesOnlyAfterTheSwitchToRawMode) {
    // The three keys have no line end, so canonical mode would hold them back from head, and with
    // echo on the terminal would add an "abc" of its own.
    RunOptions options = shell("stty raw -echo; head -c 3; exit 4", "abc");
    options.pty = true;
    const RunResult result = run_program(options);
    EXPECT_TRUE(same_bytes("abc", result.output));
    EXPECT_EQ(result.exit_status, 4);
}

TEST(PtySession, SeesTheSettingsAndHangsUp) {
    // Only the hang-up ends it: a read that the hang-up ends would let a
    // shell go on to its next command first, now and then.
    PtySession session(shell("stty -icanon -echo; echo ready; exec sleep 30"));
    ASSERT_TRUE(session.wait_for_raw_mode());
    ASSERT_TRUE(session.read_until("ready"));
    EXPECT_EQ(session.terminal_settings().c_lflag & ECHO, 0u);
    EXPECT_FALSE(same_settings(session.settings_at_start(), session.terminal_settings()));
    // sleep has taken over the shell's pid and its lead of the session, so closing the master
    // sends it SIGHUP.
    session.close_input();
    const RunResult result = session.wait(5000);
    EXPECT_EQ(result.signal, SIGHUP);
}

TEST(PtySession, SendsSignals) {
    PtySession session(shell("stty -icanon; echo ready; exec sleep 30"));
    ASSERT_TRUE(session.read_until("ready"));
    session.send_signal(SIGTERM);
    EXPECT_EQ(session.wait(5000).signal, SIGTERM);
}

struct DiffCase {
    std::string expected;
    std::string actual;
    std::string shown;  // what the account must contain
};

TEST(BytesDiff, ShowsThePlaceAndUnprintableBytesInHex) {
    // The second pair parts at index 2, counted from 0: \r against \n. The last case wants even a
    // printable backslash in hex, so that it cannot pass for the start of an escape.
    const DiffCase cases[] = {
        {"abc", "abc", ""},
        {"ab\r\n", "ab\n", "first difference at byte 2"},
        {"ab\r\n", "ab\n", "\\x0D\\x0A"},
        {"x", "x\x07", "actual 2)"},
        {"a\\b", "a/b", "\\x5Cb"},
    };
    for (const DiffCase& c : cases) {
        const std::string diff = bytes_diff(c.expected, c.actual);
        // An empty text is found in every string, so equal inputs need this check of their own.
        if (c.shown.empty()) {
            EXPECT_EQ(diff, "");
        } else {
            EXPECT_NE(diff.find(c.shown), std::string::npos) << diff;
        }
    }
}

}  // namespace
