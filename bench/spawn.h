// Starting a program for the benchmark: on a pseudo-terminal of its own, as
// an operator starts it, or with its keys from a file and its output thrown
// away, as a procedure runs it.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <sys/types.h>

#include "pty_terminal.h"

using Clock = std::chrono::steady_clock;

struct Command {
    std::vector<std::string> argv;  // argv[0] is the program's path
    std::vector<std::string> env;   // the whole environment, NAME=value
    std::string cwd;
};

constexpr int SCREEN_COLUMNS = 80;
constexpr int SCREEN_ROWS = 25;

// One run on a fresh pseudo-terminal (80 x 25, the system's default
// settings) whose slave side is the program's controlling terminal,
// standard input and standard output; standard error goes to /dev/null.
class PtyRun {
public:
    explicit PtyRun(const Command& command);
    ~PtyRun();
    PtyRun(const PtyRun&) = delete;
    PtyRun& operator=(const PtyRun&) = delete;

    bool started() const { return pid_ > 0; }

    // Reads until `count` more bytes have come than at the last mark. Returns
    // the milliseconds from the spawn to the read that completed them, or a
    // negative value when the time ran out or the program ended first.
    double wait_for_bytes(size_t count, int timeout_ms);

    // Reads until nothing has come for quiet_ms; returns what came since
    // the last mark.
    std::string read_until_quiet(int quiet_ms, int timeout_ms);

    // Sets the mark at the end of the output so far.
    void mark() { mark_ = output().size(); }
    std::string since_mark() const { return output().substr(mark_); }
    const std::string& output() const { return terminal_.output(); }

    void type(const std::string& keys);

    // Waits for the end (reading on meanwhile) and returns the exit status,
    // or -1 when it had to be killed or died of a signal.
    int wait_exit(int timeout_ms);

private:
    bool read_some(int timeout_ms);

    PtyTerminal terminal_;
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = -1;
    Clock::time_point start_;
    size_t mark_ = 0;
};

// One run with standard input from keys_file and standard output and error
// to /dev/null. Returns the milliseconds from the spawn to the end, and the
// exit status in status (-1 when killed after timeout_ms).
double timed_pipe_run(const Command& command, const std::string& keys_file, int timeout_ms,
                      int& status);

// What a command prints on its standard output (for version and library
// queries), empty when it cannot be run.
std::string command_output(const Command& command);
