// The console on a POSIX system: standard input and output, and the
// terminal's modes and signals (terminal_mode.cpp, console_signals.cpp).
#include "platform/system/console_device.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "platform/linux/console_signals.h"
#include "platform/linux/terminal_mode.h"

namespace {

bool input_ended = false;

// Waits for standard input to have something to say: a byte, the end of
// the file or a hang-up. False when timeout_ms passed first.
bool wait_readable(int timeout_ms) {
    struct pollfd watch = {STDIN_FILENO, POLLIN, 0};
    for (;;) {
        const int n = poll(&watch, 1, timeout_ms);
        if (n > 0) return true;
        if (n == 0) return false;
        // A signal cut the wait short; waiting again for the full time
        // only makes a lone Escape a little slower.
        if (errno != EINTR) return true;  // let the read report the trouble
    }
}

int read_one_byte() {
    unsigned char byte = 0;
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, &byte, 1);
        if (n == 1) return byte;
        if (n < 0 && errno == EINTR) continue;
        // An input left non-blocking by whoever started us: wait for it.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            wait_readable(-1);
            continue;
        }
        // End of file, a hang-up (EIO) or a descriptor that cannot be read:
        // no key will ever come again.
        input_ended = true;
        return CONSOLE_BYTE_END;
    }
}

void wait_writable() {
    struct pollfd watch = {STDOUT_FILENO, POLLOUT, 0};
    while (poll(&watch, 1, -1) < 0 && errno == EINTR) {
    }
}

}  // namespace

int console_device_read(int timeout_ms) {
    if (input_ended) return CONSOLE_BYTE_END;
    if (timeout_ms >= 0 && !wait_readable(timeout_ms)) return CONSOLE_BYTE_NONE;
    return read_one_byte();
}

void console_device_write(const unsigned char* bytes, size_t count) {
    const int saved_errno = errno;
    size_t done = 0;
    while (done < count) {
        const ssize_t n = write(STDOUT_FILENO, bytes + done, count - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // An output left non-blocking by whoever started us: wait
            // until it takes more.
            wait_writable();
        } else {
            break;
        }
    }
    errno = saved_errno;
}

void console_device_write_at_once(const unsigned char* bytes, size_t count) {
    const int saved_errno = errno;
    // Non-blocking for this one write only: the terminal's open file is the
    // shell's too, which must find it as it was.
    const int flags = fcntl(STDOUT_FILENO, F_GETFL);
    if (flags >= 0 && fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK) == 0) {
        const ssize_t n = write(STDOUT_FILENO, bytes, count);
        (void)n;
        fcntl(STDOUT_FILENO, F_SETFL, flags);
    }
    errno = saved_errno;
}

bool console_device_output_is_terminal() { return isatty(STDOUT_FILENO) == 1; }

// A terminal shows what the locale can.
bool console_device_output_is_unicode() { return false; }

// A terminal sends bytes, which the console translates.
bool console_device_reads_key_events() { return false; }
int console_device_read_key(ConsoleKeyEvent*, int) { return CONSOLE_BYTE_END; }

void console_device_start() { std::signal(SIGPIPE, SIG_IGN); }

bool console_device_start_terminal(void (*hand_back)()) {
    // Asking for the terminal's settings also tells whether there is one.
    if (!terminal_settings_save()) return false;
    // The handlers come first: a signal that arrives just after the switch
    // must already find the way back to the original settings.
    console_signals_install(hand_back);
    return terminal_raw_enable();
}

int console_device_erase_char() { return terminal_erase_char(); }

void console_device_set_keypad(const unsigned char* transmit, size_t transmit_length, const unsigned char* local,
                               size_t local_length) {
    terminal_keypad_set(transmit, transmit_length, local, local_length);
}

void console_device_on_resume(void (*redraw)()) { terminal_on_resume(redraw); }

void console_device_restore() { terminal_raw_disable(); }

void console_device_exit(int status) { _exit(status & 0xFF); }
