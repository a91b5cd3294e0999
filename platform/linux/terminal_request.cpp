/*
 * Copies a TerminalRequest into the system's own termios structure and applies it to the
 * descriptor without delay, starting from zeros on Linux and from the terminal's current settings
 * elsewhere.
 */
#include "platform/linux/terminal_request.h"

#ifdef __linux__

#include <asm/termbits.h>
#include <sys/ioctl.h>

int terminal_request_set(int fd, const TerminalRequest& settings) {
    // Zeroed so that control characters from cc_count on reach the kernel as 0, not as stray stack
    // bytes.
    struct termios kernel = {};
    kernel.c_iflag = static_cast<tcflag_t>(settings.iflag);
    kernel.c_oflag = static_cast<tcflag_t>(settings.oflag);
    kernel.c_cflag = static_cast<tcflag_t>(settings.cflag);
    kernel.c_lflag = static_cast<tcflag_t>(settings.lflag);
    kernel.c_line = settings.line;
    // The C library numbers the control characters as the kernel does and
    // keeps a few spare places at the end.
    for (int i = 0; i < NCCS && i < settings.cc_count; ++i) kernel.c_cc[i] = settings.cc[i];
    return ioctl(fd, TCSETS, &kernel);
}

#else

#include <termios.h>

int terminal_request_set(int fd, const TerminalRequest& settings) {
    struct termios current;
    // Fields the record lacks, such as separately stored line speeds, keep their present values; a
    // failed query changes nothing.
    if (tcgetattr(fd, &current) != 0) return -1;
    current.c_iflag = static_cast<tcflag_t>(settings.iflag);
    current.c_oflag = static_cast<tcflag_t>(settings.oflag);
    current.c_cflag = static_cast<tcflag_t>(settings.cflag);
    current.c_lflag = static_cast<tcflag_t>(settings.lflag);
    for (int i = 0; i < NCCS && i < settings.cc_count; ++i) current.c_cc[i] = settings.cc[i];
    // By POSIX, 0 means at least one change was made, not necessarily all.
    return tcsetattr(fd, TCSANOW, &current);
}

#endif
