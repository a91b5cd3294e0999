// Runs a built program as a calling script or an operator would: keys in
// through a pipe or a pseudo-terminal, console bytes and exit status out.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>
#include <termios.h>

#include <gtest/gtest.h>

#include "pty_terminal.h"

struct RunOptions {
    std::string program;                                     // path of the binary
    std::vector<std::string> args;
    std::string input;                                       // the keys, as bytes
    std::string cwd;                                         // empty: the test's own
    std::vector<std::pair<std::string, std::string>> env;    // set for the child
    bool pty = false;        // standard input and output on a pseudo-terminal
    int timeout_ms = 10000;  // the child is killed after this long
    bool close_input = false;  // pty: hang up (close the master) once the input is typed
    // Pipe: the reader of the output goes away after this many bytes.
    size_t read_at_most = static_cast<size_t>(-1);
    // Pipe: the output is non-blocking and holds one page, so that the
    // program meets a full pipe.
    bool nonblocking_output = false;
};

struct RunResult {
    std::string output;      // every byte the program wrote to standard output
    int exit_status = -1;    // -1 when it did not exit normally
    int signal = 0;          // the signal that ended it, or 0
    bool timed_out = false;
};

// Through a pipe the input is written at once and then closed (end of input).
// On a pseudo-terminal the input is typed once the program has switched the
// terminal to raw mode, and the master is closed (hang-up) when the input is
// used up only if close_input is set (in the options, or with the session
// API below); otherwise the output is read until the program exits.
RunResult run_program(const RunOptions& options);

// A readable account of where two byte strings differ: both sides around the
// first difference, unprintable bytes in hex.
std::string bytes_diff(const std::string& expected, const std::string& actual);

// EXPECT_TRUE(same_bytes(expected, actual)) prints bytes_diff on failure.
::testing::AssertionResult same_bytes(const std::string& expected, const std::string& actual);

// A temporary directory, removed with its contents at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);

// An interactive run on a pseudo-terminal: the test types, waits for text,
// looks at the terminal's settings, sends signals and hangs up as an
// operator or the system would. The program is started at construction
// (input, pty and close_input of the options are not used); a program still
// running at destruction is killed.
class PtySession {
public:
    explicit PtySession(const RunOptions& options);
    // adjust_settings changes the new terminal's settings before the
    // program starts.
    PtySession(const RunOptions& options,
               const std::function<void(struct termios&)>& adjust_settings);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Waits until the program has switched the terminal out of canonical
    // mode (ICANON off). False when that did not happen within the time.
    bool wait_for_raw_mode(int timeout_ms = 5000);

    // Sends the bytes as keys, as they come, in one piece.
    void type(const std::string& keys);

    // Reads output until text appears after the end of the previous match
    // (so the same prompt can be awaited again), or the time is up, or the
    // program has closed the terminal. True when the text appeared.
    bool read_until(const std::string& text, int timeout_ms = 5000);

    // Reads whatever output comes within the time; returns just those bytes.
    std::string read_for(int timeout_ms);

    // Every byte the program wrote so far, without the keypad mode's
    // strings of its terminal type (smkx and rmkx, which tests of their own
    // look at in raw_output), so that a screen compares as the program drew
    // it whatever TERM says.
    const std::string& output() const { return shown_; }
    // Every byte as it came.
    const std::string& raw_output() const { return terminal_.output(); }

    // The terminal's settings now, and as they were before the program ran.
    struct termios terminal_settings() const;
    const struct termios& settings_at_start() const { return settings_at_start_; }
    // Changes the terminal's settings, as a job-control shell does when it
    // takes the terminal back from a stopped program.
    void set_terminal_settings(const struct termios& settings);

    void send_signal(int signal_number);

    // Closes the master side: the terminal hangs up. Output is no longer read.
    void close_input();

    // Reads the output until the program ends and collects its status; the
    // program is killed when it has not ended within the time.
    RunResult wait(int timeout_ms = 10000);

    pid_t pid() const { return pid_; }

    // Waits up to the time for the program to end, without reading its
    // output (a terminal nobody reads stays full) and without collecting it.
    // True when it ended in time.
    bool ends_within(int timeout_ms) const;

private:
    void start(const RunOptions& options,
               const std::function<void(struct termios&)>* adjust_settings);
    bool read_some(int timeout_ms);

    PtyTerminal terminal_;
    std::string keypad_transmit_;
    std::string keypad_local_;
    std::string shown_;
    pid_t pid_ = -1;
    bool exited_ = false;
    size_t matched_up_to_ = 0;
    struct termios settings_at_start_ = {};
    RunResult result_;
};

// Types what makes the program redraw its screen, 300 times, into a
// terminal that nobody reads, until its output is stuck; then kills it with
// the signal and checks that it ends within a second, dies of that signal,
// and leaves the terminal's settings as they were.
void expect_killed_while_output_is_stuck(PtySession& session, const std::string& redraw, int signal_number);

// Compares every field of two terminal settings; on failure lists the
// fields that differ.
::testing::AssertionResult same_settings(const struct termios& expected,
                                         const struct termios& actual);
