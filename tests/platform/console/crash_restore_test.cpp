// A program that overflows its stack with the terminal raw still puts it
// back, though the crash leaves no stack for the handler to run on.
#include <gtest/gtest.h>

#include <csignal>

#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "platform/linux/console_signals.h"
#include "platform/linux/terminal_mode.h"

namespace {

volatile unsigned char sink;

// Deep enough to overflow any stack; the volatile frame keeps every level.
unsigned recurse(unsigned depth) {
    if (depth == ~0u) return 0;  // never reached: the stack runs out long before
    volatile unsigned char frame[256];
    frame[0] = static_cast<unsigned char>(depth);
    const unsigned below = recurse(depth + 1);
    sink = frame[0];
    return below + 1;
}

TEST(StackOverflow, RestoresTheTerminalAndDiesOfTheSignal) {
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    struct termios before;
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(slave, STDIN_FILENO);
        console_signals_install(nullptr);
        if (!terminal_raw_enable()) _exit(100);
        sink = static_cast<unsigned char>(recurse(0));
        _exit(101);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    struct termios after;
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    close(slave);
    close(master);
}

}  // namespace
