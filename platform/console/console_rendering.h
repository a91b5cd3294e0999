// How console bytes appear on a terminal. A DOS console shows every byte
// as a glyph; a terminal would take many of them as commands. On a
// terminal, carriage return, line feed, bell, backspace and tab keep their
// effect and every other byte below 0x20, 0x7F and 0x80-0xFF becomes its
// code page 437 glyph, one column each: in UTF-8, or as '?' where the
// locale cannot show it. A NUL is a blank in both.
#pragma once

enum ConsoleRendering {
    CONSOLE_BYTES_AS_WRITTEN,  // a pipe or a file: nothing changes
    CONSOLE_GLYPHS_UTF8,
    CONSOLE_GLYPHS_ASCII,
};

// The longest form of one byte.
constexpr int CONSOLE_RENDERED_MAX = 3;

// Writes how the byte appears (1 to CONSOLE_RENDERED_MAX bytes) and
// returns the count.
int console_render_byte(ConsoleRendering rendering, unsigned char byte,
                        unsigned char out[CONSOLE_RENDERED_MAX]);
