/*
 * Runs a program through a pipe or on a pseudo-terminal as the options ask; on the terminal,
 * typing waits until the program has left canonical mode.
 */
#include "harness/process_runner.h"

RunResult run_pipe_program(const RunOptions& options);

namespace {

RunResult run_pty_program(const RunOptions& options) {
    PtySession session(options);
    if (!session.wait_for_raw_mode(options.timeout_ms)) {
        ADD_FAILURE() << options.program << " did not switch the terminal to raw mode";
        // No time is granted, so a program still running is killed.
        return session.wait(0);
    }
    session.type(options.input);
    if (options.close_input) session.close_input();
    return session.wait(options.timeout_ms);
}

}  // namespace

RunResult run_program(const RunOptions& options) {
    return options.pty ? run_pty_program(options) : run_pipe_program(options);
}
