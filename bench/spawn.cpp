/*
 * Starts programs with posix_spawn and measures them on a steady clock, which changes of the
 * system time do not disturb. PtyRun drives an interactive run: its constructor spawns the
 * program, the caller then alternates waiting, marking and typing, and wait_exit or the destructor
 * reaps the child. The exited_ flag records that the child has been reaped, and every later wait
 * or kill depends on it, because a reaped process number may be given to another process. The two
 * free functions each handle a whole run, from spawn to reaping, in one call.
 */
#include "spawn.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Rounds down to whole milliseconds, so 0.9 ms left already counts as 0, and never goes below 0,
// which poll would take as waiting without end.
int ms_left(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// The pointers lead into the strings of words, which must outlive the list and stay unchanged. The
// null pointer at the end is what exec expects.
std::vector<char*> pointers(const std::vector<std::string>& words) {
    std::vector<char*> list;
    for (const std::string& word : words) list.push_back(const_cast<char*>(word.c_str()));
    list.push_back(nullptr);
    return list;
}

// Spawns with the given descriptors as standard input, output and error
// (-1: /dev/null), in a new session, with default signal actions and an
// empty signal mask. slave_path, when not empty, is opened as standard
// input after setsid, which makes it the controlling terminal.
pid_t spawn(const Command& command, const std::string& slave_path, const std::string& input_path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!slave_path.empty()) {
        // The actions run in the order they are added: the terminal must be open as standard input
        // before it is duplicated to standard output.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, slave_path.c_str(), O_RDWR, 0);
        posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input_path.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (!command.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, command.cwd.c_str());

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<char*> argv = pointers(command.argv);
    std::vector<char*> envp = pointers(command.env);
    pid_t pid = -1;
    // posix_spawn returns an error number rather than -1 and may leave pid undefined on failure,
    // hence the reset. It does not search PATH, so argv[0] must be a path.
    if (posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int decode_status(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}  // namespace

PtyRun::PtyRun(const Command& command) {
    struct winsize size = {};
    size.ws_col = SCREEN_COLUMNS;
    size.ws_row = SCREEN_ROWS;
    // Without a terminal nothing is spawned and pid_ stays -1, which started() reports as false.
    if (!terminal_.open(&size)) return;
    // Taken before the spawn, so the cost of creating the process is part of the measured time.
    start_ = Clock::now();
    pid_ = spawn(command, terminal_.slave_name(), "");
}

// Ends and reaps a program that is still running, so that neither it nor a zombie outlives the
// object.
PtyRun::~PtyRun() {
    if (pid_ > 0 && !exited_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool PtyRun::read_some(int timeout_ms) { return terminal_.read_some(timeout_ms); }

double PtyRun::wait_for_bytes(size_t count, int timeout_ms) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    // The goal is a position in the whole output: with the mark at 500 and a count of 200, the
    // wait ends at 700 bytes.
    while (output().size() < mark_ + count) {
        if (ms_left(deadline) == 0 || !read_some(ms_left(deadline))) return -1;
        if (!exited_ && waitpid(pid_, &status_, WNOHANG) == pid_) {
            exited_ = true;
            // The program may have written its last bytes between the read above and its end, so
            // they are collected before the count is judged.
            read_some(0);
            return output().size() >= mark_ + count ? ms_since(start_) : -1;
        }
    }
    return ms_since(start_);
}

std::string PtyRun::read_until_quiet(int quiet_ms, int timeout_ms) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        const size_t before = output().size();
        // Silence counts once something has come: until then, the program
        // is still starting.
        const int wait = std::min(output().size() > mark_ ? quiet_ms : 50, ms_left(deadline));
        // The wait is the quiet time once output has come, before that slices of 50 ms, and in
        // both cases no longer than the time left.
        if (wait == 0 || !read_some(wait)) break;
        if (output().size() == before) {
            if (output().size() > mark_) break;  // quiet: the program waits
            // Nothing has come since the mark, so silence proves nothing yet; only the end of the
            // program stops the loop before the deadline.
            if (!exited_ && waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
            if (exited_) break;
        }
    }
    return since_mark();
}

void PtyRun::type(const std::string& keys) { terminal_.type(keys); }

int PtyRun::wait_exit(int timeout_ms) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!exited_ && pid_ > 0) {
        if (waitpid(pid_, &status_, WNOHANG) == pid_) {
            exited_ = true;
            break;
        }
        if (ms_left(deadline) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status_, 0);
            exited_ = true;
            return -1;
        }
        // Short reads of up to 5 ms keep emptying the terminal, since a program blocked on a full
        // terminal buffer would never reach its end. They also pace the checks for the exit.
        read_some(std::min(5, ms_left(deadline)));
    }
    read_some(0);
    return pid_ > 0 ? decode_status(status_) : -1;
}

double timed_pipe_run(const Command& command, const std::string& keys_file, int timeout_ms,
                      int& status) {
    const Clock::time_point start = Clock::now();
    const pid_t pid = spawn(command, "", keys_file);
    status = -1;
    if (pid <= 0) return -1;
    // The end is awaited on a process descriptor, so that the parent sleeps
    // until the very moment the child ends and can still give up in time.
    const int process = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (process >= 0) {
        struct pollfd watch = {process, POLLIN, 0};
        while (poll(&watch, 1, timeout_ms) < 0 && errno == EINTR) {
        }
        close(process);
    }
    int raw = 0;
    // After a successful poll the child can be reaped at once. If the time ran out, WNOHANG makes
    // waitpid return 0, and the child is killed and reaped with status still at -1.
    if (waitpid(pid, &raw, process >= 0 ? WNOHANG : 0) != pid) {
        kill(pid, SIGKILL);
        waitpid(pid, &raw, 0);
        return -1;
    }
    const double elapsed = ms_since(start);
    status = decode_status(raw);
    return elapsed;
}

std::string command_output(const Command& command) {
    int pipe_fds[2];
    // Close-on-exec keeps the pipe's own descriptors out of the child; the copy made by dup2 on
    // standard output does not inherit the flag and stays open.
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) return "";
    std::vector<char*> argv = pointers(command.argv);
    std::vector<char*> envp = pointers(command.env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write end before reading, or the read would never see the end of
    // the output.
    close(pipe_fds[1]);
    std::string text;
    if (failed == 0) {
        char buffer[4096];
        ssize_t n;
        while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
            if (n > 0) text.append(buffer, static_cast<size_t>(n));
        }
        // Reaped only after the output has ended: waiting first could hang on a child that is
        // blocked on a full pipe.
        waitpid(pid, nullptr, 0);
    }
    close(pipe_fds[0]);
    return text;
}
