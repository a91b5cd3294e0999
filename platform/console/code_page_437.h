// The glyphs of the PC's character set, code page 437: what a DOS screen
// shows for each of the 256 byte values, as Unicode code points.
#pragma once

#include <cstdint>

// The glyph of every byte. The control bytes have the PC's picture glyphs
// (0x01 a smiling face, 0x1B a left arrow, 0x7F a house); 0x00 shows as a
// blank, a space.
extern const uint16_t code_page_437[256];

// Writes the UTF-8 form of a glyph from the table (1 to 3 bytes) and
// returns its length.
int code_page_437_utf8(unsigned char byte, unsigned char out[3]);
