// run_program through pipes: the input is written while the output is read,
// so that neither side can block the other.
#include <algorithm>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "harness/child_process.h"

namespace {

void close_fd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Moves input and output until the child has closed its standard output
// or the deadline has passed.
void pump(int& to_child, int& from_child, const std::string& input, size_t read_at_most,
          std::string& output, Clock::time_point deadline) {
    size_t written = 0;
    if (written == input.size()) close_fd(to_child);
    while (from_child >= 0 && ms_until(deadline) > 0) {
        pollfd watch[2] = {{from_child, POLLIN, 0}, {to_child, POLLOUT, 0}};
        const int n = poll(watch, to_child >= 0 ? 2 : 1, ms_until(deadline));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (to_child >= 0 && (watch[1].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
            const ssize_t w = write(to_child, input.data() + written, input.size() - written);
            if (w > 0) written += static_cast<size_t>(w);
            // A child that stops reading early does not take the rest.
            if (w < 0 && errno != EINTR && errno != EAGAIN) written = input.size();
            if (written == input.size()) close_fd(to_child);
        }
        if ((watch[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            char buffer[4096];
            const size_t wanted = std::min(sizeof buffer, read_at_most - output.size());
            const ssize_t r = read(from_child, buffer, wanted);
            if (r > 0) {
                output.append(buffer, static_cast<size_t>(r));
                if (output.size() == read_at_most) close_fd(from_child);
            } else if (r == 0 || errno != EINTR) {
                close_fd(from_child);
            }
        }
    }
}

}  // namespace

RunResult run_pipe_program(const RunOptions& options) {
    // A child that exits before taking all its input must not end the test.
    signal(SIGPIPE, SIG_IGN);
    RunResult result;
    int input_pipe[2];
    int output_pipe[2];
    if (pipe2(input_pipe, O_CLOEXEC) != 0) return result;
    if (pipe2(output_pipe, O_CLOEXEC) != 0) {
        close(input_pipe[0]);
        close(input_pipe[1]);
        return result;
    }
    if (options.nonblocking_output) {
        fcntl(output_pipe[1], F_SETPIPE_SZ, 4096);
        fcntl(output_pipe[1], F_SETFL, O_NONBLOCK);
    }
    const pid_t pid = start_child(options, input_pipe[0], output_pipe[1], -1);
    close(input_pipe[0]);
    close(output_pipe[1]);
    int to_child = input_pipe[1];
    int from_child = output_pipe[0];
    fcntl(to_child, F_SETFL, O_NONBLOCK);
    const Clock::time_point deadline = deadline_after(options.timeout_ms);
    if (pid > 0) {
        pump(to_child, from_child, options.input, options.read_at_most, result.output, deadline);
    }
    close_fd(to_child);
    close_fd(from_child);
    if (pid > 0) collect_child(pid, deadline, result);
    return result;
}
