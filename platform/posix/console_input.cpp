#include "platform/posix/console_input.h"

#include <cerrno>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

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
        return KEY_BYTE_END;
    }
}

}  // namespace

int console_input_byte(int timeout_ms) {
    if (input_ended) return KEY_BYTE_END;
    if (timeout_ms >= 0 && !wait_readable(timeout_ms)) return KEY_BYTE_NONE;
    return read_one_byte();
}

int escape_delay_from(const char* escape_delay) {
    constexpr int LONGEST_MS = 10000;
    if (escape_delay == nullptr || escape_delay[0] == '\0') return KEY_SEQUENCE_GAP_MS;
    int ms = 0;
    for (const char* c = escape_delay; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return KEY_SEQUENCE_GAP_MS;
        ms = ms * 10 + (*c - '0');
        if (ms > LONGEST_MS) return KEY_SEQUENCE_GAP_MS;
    }
    return ms;
}

int console_escape_delay_ms() { return escape_delay_from(std::getenv("ESCDELAY")); }
