// What a DOS console shows, kept as it is drawn: 80 columns by 25 rows and
// the cursor, so that a terminal the shell wrote over while the program was
// stopped can be drawn again. Carriage return, line feed, backspace and tab
// move the cursor as a terminal moves it (a line feed on the last row
// scrolls, and a character past the 80th column begins the next line);
// bell draws nothing; every other byte is a cell. No system call and no
// lock: a signal handler draws the screen again.
#pragma once

#include <cstddef>

#include "platform/console/console_rendering.h"

constexpr int CONSOLE_SCREEN_COLUMNS = 80;
constexpr int CONSOLE_SCREEN_ROWS = 25;

// Begins a blank screen, the cursor at its top left.
void console_screen_clear();
void console_screen_put(unsigned char byte);

// The longest drawing of the screen.
constexpr size_t CONSOLE_SCREEN_DRAWING_MAX =
    2 * CONSOLE_SCREEN_ROWS + CONSOLE_SCREEN_ROWS * (CONSOLE_SCREEN_COLUMNS * CONSOLE_RENDERED_MAX + 2);

// The screen drawn as the programs draw theirs, with no command a terminal
// might not know: a line break for each row, which clears a screen of 25
// rows, then each row up to the cursor's, its trailing blanks left out,
// and backspaces over what follows the cursor on its row, so that the
// cursor is where it was. The rows below the cursor's are not drawn (the
// programs write from the top down). Returns the bytes written into out.
size_t console_screen_draw(ConsoleRendering rendering, unsigned char* out);
