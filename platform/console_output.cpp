#include "platform/console_output.h"

#include <cerrno>
#include <cstddef>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr size_t OUTPUT_BUFFER_SIZE = 4096;

unsigned char buffer[OUTPUT_BUFFER_SIZE];
size_t used = 0;

void wait_writable() {
    struct pollfd watch = {STDOUT_FILENO, POLLOUT, 0};
    while (poll(&watch, 1, -1) < 0 && errno == EINTR) {
    }
}

}  // namespace

void console_output_flush() {
    size_t done = 0;
    while (done < used) {
        const ssize_t n = write(STDOUT_FILENO, buffer + done, used - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // An output left non-blocking by whoever started us: wait
            // until it takes more.
            wait_writable();
        } else {
            // The console is gone (hung up, closed): what it cannot take is
            // lost, as on a screen that is switched off.
            break;
        }
    }
    used = 0;
}

void console_output_put(unsigned char byte) {
    if (used == OUTPUT_BUFFER_SIZE) console_output_flush();
    buffer[used++] = byte;
}
