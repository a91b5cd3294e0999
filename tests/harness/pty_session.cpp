/*
 * Drives a program on a pseudo-terminal from the master side and compares terminal settings.
 * Starting a session opens the terminal, notes its settings, looks up the keypad strings and only
 * then starts the child on the slave side. Reads go through read_some, which keeps the raw bytes
 * in the terminal object and a filtered copy for matching and results. The child stays uncollected
 * until wait or the destructor reaps it, and exited_ then bars further signals to its pid.
 */
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "harness/child_process.h"
#include "platform/keys/terminal_keys.h"

namespace {

// The keypad mode's strings of the terminal type the program runs with, as
// the kit's own reader finds them.
void keypad_strings_of(const RunOptions& options, std::string& transmit, std::string& local) {
    const char* term = std::getenv("TERM");
    std::string name = term != nullptr ? term : "";
    for (const auto& [variable, value] : options.env) {
        // The child's own TERM wins over the one inherited from the test.
        if (variable == "TERM") name = value;
    }
    for (const auto& [variable, value] : options.env) {
        // The lookup below runs in the test's process, not in the child, so the child's TERMINFO
        // has to be set here before it.
        if (variable == "TERMINFO") setenv("TERMINFO", value.c_str(), 1);
    }
    static KeyTable table;
    TerminfoString on;
    TerminfoString off;
    // The keypad strings are asked for only after a successful load. If either call fails, both
    // outputs stay as they were, and with empty strings nothing is filtered.
    if (!terminal_keys_load(name.c_str(), terminfo_places_from_environment(), 127, table) ||
        !terminal_keys_keypad(on, off)) {
        return;
    }
    transmit.assign(reinterpret_cast<const char*>(on.bytes), on.length);
    local.assign(reinterpret_cast<const char*>(off.bytes), off.length);
}

void remove_all(std::string& text, const std::string& part) {
    // An empty part would be found at 0 forever. Each search starts again from the front, so a
    // match formed by an erasure goes too: taking "ab" out of "aabb" leaves "ab", then nothing.
    if (part.empty()) return;
    for (size_t at; (at = text.find(part)) != std::string::npos;) text.erase(at, part.size());
}

}  // namespace

PtySession::PtySession(const RunOptions& options) { start(options, nullptr); }

PtySession::PtySession(const RunOptions& options,
                       const std::function<void(struct termios&)>& adjust_settings) {
    start(options, &adjust_settings);
}

void PtySession::start(const RunOptions& options,
                       const std::function<void(struct termios&)>* adjust_settings) {
    // On failure pid_ stays -1, which the other methods check before they signal or collect.
    if (!terminal_.open()) {
        ADD_FAILURE() << "openpty: " << std::strerror(errno);
        return;
    }
    const int slave = terminal_.slave();
    tcgetattr(slave, &settings_at_start_);
    if (adjust_settings != nullptr) {
        (*adjust_settings)(settings_at_start_);
        tcsetattr(slave, TCSANOW, &settings_at_start_);
        // tcsetattr reports success even if it made only some of the changes, so the settings are
        // read back to have what the terminal really holds for later comparisons.
        tcgetattr(slave, &settings_at_start_);
    }
    keypad_strings_of(options, keypad_transmit_, keypad_local_);
    pid_ = start_child(options, slave, slave, slave);
    // Only the child holds the terminal now, so its end shows on the master.
    terminal_.close_slave();
    if (pid_ < 0) ADD_FAILURE() << "fork: " << std::strerror(errno);
}

PtySession::~PtySession() {
    // Once collected, the pid may belong to another process, so it must not be killed again.
    // Collecting after the kill keeps a zombie from staying behind.
    if (pid_ > 0 && !exited_) {
        kill(pid_, SIGKILL);
        RunResult ignored;
        collect_child(pid_, deadline_after(5000), ignored);
    }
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
    if (terminal_.master() >= 0 && !terminal_.type(keys)) {
        ADD_FAILURE() << "typing into the terminal: " << std::strerror(errno);
    }
}

bool PtySession::read_some(int timeout_ms) {
    const bool more = terminal_.read_some(timeout_ms);
    // The copy is rebuilt from all the raw output each time, so a keypad string split between two
    // reads is removed once its second half has come.
    shown_ = terminal_.output();
    remove_all(shown_, keypad_transmit_);
    remove_all(shown_, keypad_local_);
    return more;
}

bool PtySession::read_until(const std::string& text, int timeout_ms) {
    const Clock::time_point deadline = deadline_after(timeout_ms);
    for (;;) {
        // The search comes before any read, so text that has already arrived counts. If "ready" is
        // found at 0, the next search starts at 5; a failed wait leaves that position alone.
        const size_t found = output().find(text, matched_up_to_);
        if (found != std::string::npos) {
            matched_up_to_ = found + text.size();
            return true;
        }
        if (Clock::now() >= deadline) return false;
        if (!read_some(ms_until(deadline))) return false;
    }
}

std::string PtySession::read_for(int timeout_ms) {
    const size_t before = output().size();
    const Clock::time_point deadline = deadline_after(timeout_ms);
    // The condition does the reading. The match position is not moved, so read_until can still
    // find text that came in here.
    while (ms_until(deadline) > 0 && read_some(ms_until(deadline))) {
    }
    return output().substr(before);
}

struct termios PtySession::terminal_settings() const {
    struct termios now = {};
    // The slave was closed in start, but on Linux the master gives access to the same settings.
    // Without a master the zeroed struct is returned.
    if (terminal_.master() >= 0 && tcgetattr(terminal_.master(), &now) != 0) {
        ADD_FAILURE() << "tcgetattr: " << std::strerror(errno);
    }
    return now;
}

void PtySession::set_terminal_settings(const struct termios& settings) {
    // TCSANOW does not wait for pending output to drain, which might never happen on a terminal
    // nobody reads.
    if (terminal_.master() >= 0 && tcsetattr(terminal_.master(), TCSANOW, &settings) != 0) {
        ADD_FAILURE() << "tcsetattr: " << std::strerror(errno);
    }
}

void PtySession::send_signal(int signal_number) {
    if (pid_ > 0 && !exited_) kill(pid_, signal_number);
}

bool PtySession::ends_within(int timeout_ms) const {
    const Clock::time_point deadline = deadline_after(timeout_ms);
    for (;;) {
        // A process that has ended and is not yet collected is a zombie.
        siginfo_t info = {};
        // WNOWAIT leaves the ended child for collect_child to reap. With WNOHANG, waitid also
        // returns 0 when nothing has ended, and only si_pid, zeroed beforehand, tells the two
        // apart.
        if (pid_ > 0 && waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == pid_) {
            return true;
        }
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void PtySession::close_input() { terminal_.close_master(); }

RunResult PtySession::wait(int timeout_ms) {
    // The child can be collected only once, so later calls get the stored result.
    if (exited_) return result_;
    const Clock::time_point deadline = deadline_after(timeout_ms);
    while (ms_until(deadline) > 0 && read_some(ms_until(deadline))) {
    }
    // Reading and collecting share one deadline: time spent on output is not granted again before
    // the child is killed.
    if (pid_ > 0) collect_child(pid_, deadline, result_);
    exited_ = true;
    result_.output = output();
    return result_;
}

void expect_killed_while_output_is_stuck(PtySession& session, const std::string& redraw, int signal_number) {
    std::string flood;
    for (int i = 0; i < 300; ++i) flood += redraw;
    session.type(flood);
    // Still running after 300 ms with nobody reading is taken as the sign that the program is
    // blocked on its output.
    EXPECT_FALSE(session.ends_within(300)) << "the output did not get stuck";
    session.send_signal(signal_number);
    EXPECT_TRUE(session.ends_within(1000)) << "still running a second after the signal";
    // The settings are compared before wait, which starts reading the output again.
    EXPECT_TRUE(same_settings(session.settings_at_start(), session.terminal_settings()));
    EXPECT_EQ(session.wait().signal, signal_number);
}

namespace {

void describe_flags(std::ostringstream& out, const char* name, tcflag_t expected,
                    tcflag_t actual) {
    if (expected == actual) return;
    // The leading 0 is written by hand, as std::oct adds none: a flag value of 8 shows as 010.
    // std::dec is restored for the decimal numbers that follow in the same stream.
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
            // The int conversion prints a control character as its number, such as 3 for Ctrl-C,
            // instead of as a raw byte.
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
