#include "platform/console/console_output.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr size_t OUTPUT_BUFFER_SIZE = 4096;

unsigned char buffer[OUTPUT_BUFFER_SIZE];
size_t used = 0;
ConsoleRendering rendering = CONSOLE_BYTES_AS_WRITTEN;
// Whether the last byte handed to the terminal left its line open; read
// by the hand-back, also in a signal handler.
volatile sig_atomic_t line_open = 0;

const unsigned char END_OF_LINE[] = {'\r', '\n'};

void wait_writable() {
    struct pollfd watch = {STDOUT_FILENO, POLLOUT, 0};
    while (poll(&watch, 1, -1) < 0 && errno == EINTR) {
    }
}

// Everything or as much as the console takes: a console that is gone (hung
// up, closed) loses the rest, as a screen that is switched off.
void write_all(const unsigned char* bytes, size_t count) {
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
}

}  // namespace

void console_output_set_rendering(ConsoleRendering chosen) { rendering = chosen; }

void console_output_flush() {
    if (used == 0) return;
    if (rendering != CONSOLE_BYTES_AS_WRITTEN) line_open = buffer[used - 1] != '\n';
    write_all(buffer, used);
    used = 0;
}

void console_output_put(unsigned char byte) {
    // Room for the longest form of a byte; a terminal's glyph takes up to
    // three bytes.
    if (used + CONSOLE_RENDERED_MAX > OUTPUT_BUFFER_SIZE) console_output_flush();
    used += static_cast<size_t>(console_render_byte(rendering, byte, buffer + used));
}

void console_output_hand_back() {
    if (!line_open) return;
    line_open = 0;
    const int saved_errno = errno;
    write_all(END_OF_LINE, sizeof END_OF_LINE);
    errno = saved_errno;
}
