#include <cerrno>
#include <csignal>
#include <cstring>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include "harness/child_process.h"

PtySession::PtySession(const RunOptions& options) { start(options, nullptr); }

PtySession::PtySession(const RunOptions& options,
                       const std::function<void(struct termios&)>& adjust_settings) {
    start(options, &adjust_settings);
}

void PtySession::start(const RunOptions& options,
                       const std::function<void(struct termios&)>* adjust_settings) {
    signal(SIGPIPE, SIG_IGN);
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "openpty: " << std::strerror(errno);
        master_ = -1;
        return;
    }
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    tcgetattr(slave, &settings_at_start_);
    if (adjust_settings != nullptr) {
        (*adjust_settings)(settings_at_start_);
        tcsetattr(slave, TCSANOW, &settings_at_start_);
        tcgetattr(slave, &settings_at_start_);
    }
    pid_ = start_child(options, slave, slave, slave);
    // Only the child holds the terminal now, so its end shows on the master.
    close(slave);
    if (pid_ < 0) ADD_FAILURE() << "fork: " << std::strerror(errno);
}

PtySession::~PtySession() {
    if (pid_ > 0 && !exited_) {
        kill(pid_, SIGKILL);
        RunResult ignored;
        collect_child(pid_, deadline_after(5000), ignored);
    }
    if (master_ >= 0) close(master_);
}

bool PtySession::wait_for_raw_mode(int timeout_ms) {
    const Clock::time_point deadline = deadline_after(timeout_ms);
    for (;;) {
        const struct termios now = terminal_settings();
        if ((now.c_lflag & ICANON) == 0) return true;
        if (Clock::now() >= deadline) return false;
        // Output written meanwhile is kept; a full master would stall it.
        if (!read_some(1)) return false;  // the program ended first
    }
}

void PtySession::type(const std::string& keys) {
    size_t done = 0;
    while (master_ >= 0 && done < keys.size()) {
        const ssize_t n = write(master_, keys.data() + done, keys.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
            ADD_FAILURE() << "typing into the terminal: " << std::strerror(errno);
            return;
        }
    }
}

// Appends what arrives within the time. False when nothing can come any more.
bool PtySession::read_some(int timeout_ms) {
    if (master_ < 0 || terminal_closed_) return false;
    pollfd watch = {master_, POLLIN, 0};
    const int n = poll(&watch, 1, timeout_ms);
    if (n <= 0) return true;
    char buffer[4096];
    const ssize_t r = read(master_, buffer, sizeof buffer);
    if (r > 0) {
        output_.append(buffer, static_cast<size_t>(r));
        return true;
    }
    if (r < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    terminal_closed_ = true;  // EIO: every descriptor of the slave side is closed
    return false;
}

bool PtySession::read_until(const std::string& text, int timeout_ms) {
    const Clock::time_point deadline = deadline_after(timeout_ms);
    for (;;) {
        const size_t found = output_.find(text, matched_up_to_);
        if (found != std::string::npos) {
            matched_up_to_ = found + text.size();
            return true;
        }
        if (Clock::now() >= deadline) return false;
        if (!read_some(ms_until(deadline))) return false;
    }
}

std::string PtySession::read_for(int timeout_ms) {
    const size_t before = output_.size();
    const Clock::time_point deadline = deadline_after(timeout_ms);
    while (ms_until(deadline) > 0 && read_some(ms_until(deadline))) {
    }
    return output_.substr(before);
}

struct termios PtySession::terminal_settings() const {
    struct termios now = {};
    if (master_ >= 0 && tcgetattr(master_, &now) != 0) {
        ADD_FAILURE() << "tcgetattr: " << std::strerror(errno);
    }
    return now;
}

void PtySession::set_terminal_settings(const struct termios& settings) {
    if (master_ >= 0 && tcsetattr(master_, TCSANOW, &settings) != 0) {
        ADD_FAILURE() << "tcsetattr: " << std::strerror(errno);
    }
}

void PtySession::send_signal(int signal_number) {
    if (pid_ > 0 && !exited_) kill(pid_, signal_number);
}

void PtySession::close_input() {
    if (master_ >= 0) close(master_);
    master_ = -1;
}

RunResult PtySession::wait(int timeout_ms) {
    if (exited_) return result_;
    const Clock::time_point deadline = deadline_after(timeout_ms);
    while (ms_until(deadline) > 0 && read_some(ms_until(deadline))) {
    }
    if (pid_ > 0) collect_child(pid_, deadline, result_);
    exited_ = true;
    result_.output = output_;
    return result_;
}

namespace {

void describe_flags(std::ostringstream& out, const char* name, tcflag_t expected,
                    tcflag_t actual) {
    if (expected == actual) return;
    out << "\n  " << name << ": expected 0" << std::oct << expected << ", actual 0" << actual
        << std::dec;
}

}  // namespace

::testing::AssertionResult same_settings(const struct termios& expected,
                                         const struct termios& actual) {
    std::ostringstream differences;
    describe_flags(differences, "c_iflag", expected.c_iflag, actual.c_iflag);
    describe_flags(differences, "c_oflag", expected.c_oflag, actual.c_oflag);
    describe_flags(differences, "c_cflag", expected.c_cflag, actual.c_cflag);
    describe_flags(differences, "c_lflag", expected.c_lflag, actual.c_lflag);
    for (size_t i = 0; i < NCCS; ++i) {
        if (expected.c_cc[i] != actual.c_cc[i]) {
            differences << "\n  c_cc[" << i << "]: expected " << int{expected.c_cc[i]}
                        << ", actual " << int{actual.c_cc[i]};
        }
    }
    if (cfgetispeed(&expected) != cfgetispeed(&actual) ||
        cfgetospeed(&expected) != cfgetospeed(&actual)) {
        differences << "\n  speeds differ";
    }
    if (differences.str().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "terminal settings differ:" << differences.str();
}
