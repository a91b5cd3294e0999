// The request helpers that need a child process: a POSIX fork.
#include "dos_requests.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace dos {

void change_and_die(const std::function<void()>& change) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        change();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
}

}  // namespace dos
