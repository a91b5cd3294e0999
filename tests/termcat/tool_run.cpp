/*
 * Starts termcat in a child process whose output streams go to scratch files, then collects those
 * files and the exit status. Files need no reader while the tool runs, so it cannot block on a
 * full output pipe; the parent reads them after waiting for the child.
 */
#include "tool_run.h"

#include <csignal>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "harness/process_runner.h"

namespace {

// dup2 clears close-on-exec on its copies, so the tool inherits descriptors 0, 1 and 2 but not
// these originals.
int open_for_child(const std::string& path, int flags) {
    return open(path.c_str(), flags | O_CLOEXEC, 0600);
}

}  // namespace

ToolRun run_termcat(const std::vector<std::string>& args, const std::string& input, const std::string& cwd,
                    Input how) {
    TempDir streams;
    write_file(streams.file("in"), input);
    int feed[2] = {-1, -1};
    if (how == Input::pipe && pipe2(feed, O_CLOEXEC) != 0) return {};
    const int in = how == Input::pipe ? feed[0] : open_for_child(streams.file("in"), O_RDONLY);
    const int out = open_for_child(streams.file("out"), O_WRONLY | O_CREAT | O_TRUNC);
    const int err = open_for_child(streams.file("err"), O_WRONLY | O_CREAT | O_TRUNC);

    std::vector<std::string> words = {TERMCAT_PATH};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of words, which must stay unchanged until execv.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    ToolRun run;
    const pid_t pid = fork();
    if (pid == 0) {
        if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(in);
    close(out);
    close(err);
    if (how == Input::pipe) {
        // What the tool leaves unread is dropped with the pipe.
        const sighandler_t was = signal(SIGPIPE, SIG_IGN);
        for (std::size_t done = 0; done < input.size();) {
            const ssize_t n = write(feed[1], input.data() + done, input.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        // Closing the write end gives the tool its end of input. It must come before waitpid, or a
        // tool that reads to the end would never exit.
        close(feed[1]);
        signal(SIGPIPE, was);
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.out = read_file(streams.file("out"));
    run.err = read_file(streams.file("err"));
    return run;
}
