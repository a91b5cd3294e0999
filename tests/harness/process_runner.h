// Runs a built program as a calling script or an operator would: keys in
// through a pipe or a pseudo-terminal, console bytes and exit status out.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

struct RunOptions {
    std::string program;                                     // path of the binary
    std::vector<std::string> args;
    std::string input;                                       // the keys, as bytes
    std::string cwd;                                         // empty: the test's own
    std::vector<std::pair<std::string, std::string>> env;    // set for the child
    bool pty = false;        // standard input and output on a pseudo-terminal
    int timeout_ms = 10000;  // the child is killed after this long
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
// used up only if close_input is set in the session API below.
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
