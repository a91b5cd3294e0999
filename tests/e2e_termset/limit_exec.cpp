// limit_exec BYTES PROGRAM [ARGS...]: runs PROGRAM with its files limited to
// BYTES bytes and SIGXFSZ ignored, so that a write past the limit comes back
// short as on a full disk instead of killing the program.
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: limit_exec BYTES PROGRAM [ARGS...]\n");
        return 127;
    }
    const rlimit limit{static_cast<rlim_t>(std::strtoul(argv[1], nullptr, 10)),
                       static_cast<rlim_t>(std::strtoul(argv[1], nullptr, 10))};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0 || std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR) {
        std::perror("limit_exec");
        return 127;
    }
    execv(argv[2], argv + 2);
    std::perror("limit_exec");
    return 127;
}
