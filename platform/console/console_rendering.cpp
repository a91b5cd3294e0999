/*
 * Turns one console byte into the bytes to send, passing it through, looking up its glyph or
 * substituting a single ASCII character.
 */
#include "platform/console/console_rendering.h"

#include "platform/console/code_page_437.h"

namespace {

// The bytes whose effect the screen keeps: they move the cursor or ring.
bool keeps_its_effect(unsigned char byte) {
    return byte == '\r' || byte == '\n' || byte == '\a' || byte == '\b' || byte == '\t';
}

bool is_plain_ascii(unsigned char byte) { return byte >= 0x20 && byte < 0x7F; }

}  // namespace

int console_render_byte(ConsoleRendering rendering, unsigned char byte,
                        unsigned char out[CONSOLE_RENDERED_MAX]) {
    if (rendering == CONSOLE_BYTES_AS_WRITTEN || is_plain_ascii(byte) || keeps_its_effect(byte)) {
        out[0] = byte;
        return 1;
    }
    if (rendering == CONSOLE_GLYPHS_UTF8) return code_page_437_utf8(byte, out);
    // Only CONSOLE_GLYPHS_ASCII gets this far: 0x00 gives a space, 0x1B or 0x82 a question mark.
    out[0] = byte == 0 ? ' ' : '?';
    return 1;
}
