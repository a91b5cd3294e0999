/*
 * Opens a pseudo-terminal pair, writes keys to the master side and gathers what the slave side
 * prints in output_. Once a program holds the slave, close_slave() must drop this process's own
 * copy, or read_some() never sees the end. Closed descriptors become -1, so closing twice does no
 * harm.
 */
#include "pty_terminal.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PtyTerminal::~PtyTerminal() {
    close_slave();
    close_master();
}

bool PtyTerminal::open(const struct winsize* size) {
    // A program that closed the terminal must not end the caller.
    signal(SIGPIPE, SIG_IGN);
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, size) != 0) {
        master_ = slave_ = -1;
        return false;
    }
    // Without close-on-exec a program started later would inherit the pair, and its copy of the
    // slave would hold back the end.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    slave_name_ = name;
    return true;
}

void PtyTerminal::close_slave() {
    if (slave_ >= 0) close(slave_);
    slave_ = -1;
}

void PtyTerminal::close_master() {
    if (master_ >= 0) close(master_);
    master_ = -1;
}

bool PtyTerminal::type(const std::string& keys) {
    size_t done = 0;
    while (master_ >= 0 && done < keys.size()) {
        // write() may take only part of the keys, so the loop resumes at done.
        const ssize_t n = write(master_, keys.data() + done, keys.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
            return false;
        }
    }
    return master_ >= 0;
}

bool PtyTerminal::read_some(int timeout_ms) {
    if (master_ < 0 || closed_) return false;
    struct pollfd watch = {master_, POLLIN, 0};
    const int ready = poll(&watch, 1, timeout_ms);
    // A timeout also answers true: it means more may come, not that output_ grew.
    if (ready <= 0) return true;
    char buffer[8192];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
        output_.append(buffer, static_cast<size_t>(n));
        return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    closed_ = true;  // EIO: every descriptor of the slave side is closed
    return false;
}
