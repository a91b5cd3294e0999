// as_user_exec UID PROGRAM [ARGS...]: runs PROGRAM as that user (and group
// of the same number), with no supplementary groups. Needs root.
#include <grp.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: as_user_exec UID PROGRAM [ARGS...]\n");
        return 127;
    }
    const auto id = static_cast<uid_t>(std::strtoul(argv[1], nullptr, 10));
    if (setgroups(0, nullptr) != 0 || setgid(id) != 0 || setuid(id) != 0) {
        std::perror("as_user_exec");
        return 127;
    }
    execv(argv[2], argv + 2);
    std::perror("as_user_exec");
    return 127;
}
