// Starting a program under test and collecting how it ended.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <sys/types.h>

#include "harness/process_runner.h"

using Clock = std::chrono::steady_clock;

Clock::time_point deadline_after(int timeout_ms);
// Milliseconds left until the deadline, at least 0.
int ms_until(Clock::time_point deadline);

// The words that start program with args: as they are, or, when another
// build's programs stand in for the built ones, with the stand-in and its
// launcher (BREVANDOR_TEST_PROGRAM_DIRS, BREVANDOR_TEST_LAUNCHER; see
// child_process.cpp).
std::vector<std::string> launch_words(const std::string& program, const std::vector<std::string>& args);

// Forks and runs options.program with input_fd as standard input and
// output_fd as standard output (standard error stays the test's own).
// With a controlling terminal fd the child gets a session of its own with
// that terminal, as a login would give it. Every other descriptor of the
// test is closed in the child. Returns the child's pid, or -1.
pid_t start_child(const RunOptions& options, int input_fd, int output_fd,
                  int controlling_terminal);

// Waits for the child until the deadline, then kills it. Fills
// exit_status, signal and timed_out.
void collect_child(pid_t pid, Clock::time_point deadline, RunResult& result);
