#include "platform/console/console_output.h"

#include <atomic>
#include <cstddef>

#include "platform/console/console_screen.h"
#include "platform/system/console_device.h"

namespace {

constexpr size_t OUTPUT_BUFFER_SIZE = 4096;

unsigned char buffer[OUTPUT_BUFFER_SIZE];
size_t used = 0;
ConsoleRendering rendering = CONSOLE_BYTES_AS_WRITTEN;
// Whether the last byte handed to the terminal left its line open; read
// by the hand-back, also in a signal handler (a lock-free atomic is safe
// there).
std::atomic<bool> line_open{false};
static_assert(std::atomic<bool>::is_always_lock_free);

const unsigned char END_OF_LINE[] = {'\r', '\n'};

}  // namespace

void console_output_set_rendering(ConsoleRendering chosen) { rendering = chosen; }

void console_output_flush() {
    if (used == 0) return;
    if (rendering != CONSOLE_BYTES_AS_WRITTEN) line_open.store(buffer[used - 1] != '\n', std::memory_order_relaxed);
    console_device_write(buffer, used);
    used = 0;
}

void console_output_put(unsigned char byte) {
    // Room for the longest form of a byte; a terminal's glyph takes up to
    // three bytes.
    if (used + CONSOLE_RENDERED_MAX > OUTPUT_BUFFER_SIZE) console_output_flush();
    used += static_cast<size_t>(console_render_byte(rendering, byte, buffer + used));
    if (rendering != CONSOLE_BYTES_AS_WRITTEN) console_screen_put(byte);
}

void console_output_redraw() {
    if (rendering == CONSOLE_BYTES_AS_WRITTEN) return;
    static unsigned char drawing[CONSOLE_SCREEN_DRAWING_MAX];
    const size_t length = console_screen_draw(rendering, drawing);
    console_device_write_at_once(drawing, length);
    // The screen ends where its cursor is, as it did.
    line_open.store(length > 0 && drawing[length - 1] != '\n', std::memory_order_relaxed);
}

void console_output_hand_back() {
    if (!line_open.exchange(false, std::memory_order_relaxed)) return;
    console_device_write(END_OF_LINE, sizeof END_OF_LINE);
}

void console_output_hand_back_at_once() {
    if (!line_open.exchange(false, std::memory_order_relaxed)) return;
    console_device_write_at_once(END_OF_LINE, sizeof END_OF_LINE);
}
