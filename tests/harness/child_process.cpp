#include "harness/child_process.h"

#include <csignal>
#include <string>
#include <vector>
#include <algorithm>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

Clock::time_point deadline_after(int timeout_ms) {
    return Clock::now() + std::chrono::milliseconds(timeout_ms);
}

int ms_until(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

namespace {

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void exec_child(const RunOptions& options, char* const* argv, char* const* envp,
                             int input_fd, int output_fd, int controlling_terminal) {
    if (controlling_terminal >= 0) {
        // A process must lead a session that has no terminal before it can take one as its
        // controlling terminal, so this comes first.
        setsid();
        ioctl(controlling_terminal, TIOCSCTTY, 0);
    }
    // As in a shell, 126 tells of a failed preparation and 127 of a program that could not be
    // started.
    if (dup2(input_fd, STDIN_FILENO) < 0 || dup2(output_fd, STDOUT_FILENO) < 0) _exit(126);
    const int highest = static_cast<int>(sysconf(_SC_OPEN_MAX));
    // Must follow the dup2 calls, because the descriptors they copy are closed here too.
    for (int fd = STDERR_FILENO + 1; fd < highest && fd < 1024; ++fd) close(fd);
    // The child starts with the dispositions a shell would give it.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Ignored signals stay ignored across exec, and run_pipe_program ignores SIGPIPE in the test
    // process; without this the program would inherit that.
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP}) signal(sig, SIG_DFL);
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    execve(argv[0], argv, envp);
    _exit(127);
}

// The test's environment with the options' variables set over it.
std::vector<std::string> child_environment(const RunOptions& options) {
    std::vector<std::string> entries;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const auto& setting : options.env) {
            // The "=" belongs to the comparison, so that setting PATH does not also drop a
            // variable called PATHS.
            const std::string prefix = setting.first + "=";
            if (entry.compare(0, prefix.size(), prefix) == 0) replaced = true;
        }
        if (!replaced) entries.push_back(entry);
    }
    for (const auto& [name, value] : options.env) entries.push_back(name + "=" + value);
    return entries;
}

// The pointers lead into the strings of words, which must stay alive and unchanged while they are
// used. execve needs the null at the end.
std::vector<char*> pointers_to(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (std::string& word : words) pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

// The stand-in for a built program from another build (the Windows .exe
// files), when BREVANDOR_TEST_PROGRAM_DIRS names the directories that hold
// them (":" between); empty when there is none.
std::string stand_in_for(const std::string& program) {
    const char* directories = std::getenv("BREVANDOR_TEST_PROGRAM_DIRS");
    if (directories == nullptr) return "";
    // Without a slash rfind gives npos, and npos + 1 is 0, so the whole word is taken; "/bin/sh"
    // gives "sh.exe".
    const std::string name = program.substr(program.rfind('/') + 1) + ".exe";
    const std::string list = directories;
    // For "a:b" the rounds take "a" (0 to 1) and "b" (2 to 3); start then becomes 4, past the size
    // of 3, and the loop ends.
    for (size_t start = 0; start <= list.size();) {
        const size_t end = std::min(list.find(':', start), list.size());
        const std::string candidate = list.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), F_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

}  // namespace

// The first word that has a stand-in (the program, or the program a
// wrapper such as the file-size limiter runs) is replaced by it, and
// BREVANDOR_TEST_LAUNCHER (words between blanks: the wine launcher, say)
// goes before it.
std::vector<std::string> launch_words(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> words;
    words.push_back(program);
    words.insert(words.end(), args.begin(), args.end());
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string stand_in = stand_in_for(words[i]);
        if (stand_in.empty()) continue;
        words[i] = stand_in;
        std::vector<std::string> launcher;
        if (const char* text = std::getenv("BREVANDOR_TEST_LAUNCHER")) {
            std::string word;
            // The closing null is handled like a blank before the loop stops, so the last word is
            // kept; repeated blanks add no empty words.
            for (const char* at = text;; ++at) {
                if (*at != ' ' && *at != '\0') {
                    word += *at;
                    continue;
                }
                if (!word.empty()) launcher.push_back(word);
                word.clear();
                if (*at == '\0') break;
            }
        }
        words.insert(words.begin() + static_cast<long>(i), launcher.begin(), launcher.end());
        break;
    }
    return words;
}

pid_t start_child(const RunOptions& options, int input_fd, int output_fd,
                  int controlling_terminal) {
    // Everything that allocates is done before the fork.
    std::vector<std::string> words = launch_words(options.program, options.args);
    std::vector<char*> argv = pointers_to(words);
    std::vector<std::string> environment = child_environment(options);
    std::vector<char*> envp = pointers_to(environment);

    const pid_t pid = fork();
    // The parent leaves here, with the pid or with -1 when the fork failed.
    if (pid != 0) return pid;
    exec_child(options, argv.data(), envp.data(), input_fd, output_fd, controlling_terminal);
}

void collect_child(pid_t pid, Clock::time_point deadline, RunResult& result) {
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        // There is no such child to wait for, so the result keeps its initial values.
        if (done < 0) return;
        // Tested after waitpid, so a child that has already ended is not reported as timed out
        // even when the deadline has passed.
        if (Clock::now() >= deadline) {
            result.timed_out = true;
            kill(pid, SIGKILL);
            // Waits without a limit to reap the killed child; its status then normally gives
            // SIGKILL as the signal.
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (WIFEXITED(status)) {
        result.exit_status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
}
