/*
 * Keeps a copy in memory of the text screen that the written bytes produce, so that it can be
 * drawn again later. Each byte moves the cursor or is stored raw in the grid, and rendering
 * happens only when the grid is drawn. Putting and drawing share the grid and cursor, and
 * whichever comes first blanks them.
 */
#include "platform/console/console_screen.h"

namespace {

unsigned char cells[CONSOLE_SCREEN_ROWS][CONSOLE_SCREEN_COLUMNS];
int row = 0;
int column = 0;  // CONSOLE_SCREEN_COLUMNS: past the last, the wrap still to come
bool cleared = false;

// On the bottom row the cursor stays and the rows move up one, losing the top row; the column is
// kept in either case.
void line_feed() {
    if (row + 1 < CONSOLE_SCREEN_ROWS) {
        ++row;
        return;
    }
    for (int r = 1; r < CONSOLE_SCREEN_ROWS; ++r) {
        for (int c = 0; c < CONSOLE_SCREEN_COLUMNS; ++c) cells[r - 1][c] = cells[r][c];
    }
    for (int c = 0; c < CONSOLE_SCREEN_COLUMNS; ++c) cells[CONSOLE_SCREEN_ROWS - 1][c] = ' ';
}

}  // namespace

void console_screen_clear() {
    for (auto& line : cells) {
        for (unsigned char& cell : line) cell = ' ';
    }
    row = 0;
    column = 0;
    cleared = true;
}

void console_screen_put(unsigned char byte) {
    // Unset cells are NUL, which the drawing would not trim as trailing spaces.
    if (!cleared) console_screen_clear();
    switch (byte) {
    case '\r': column = 0; return;
    case '\n': line_feed(); return;
    case '\a': return;
    case '\b':
        // From past the last column, as from the last.
        if (column == CONSOLE_SCREEN_COLUMNS) column = CONSOLE_SCREEN_COLUMNS - 1;
        if (column > 0) --column;
        return;
    case '\t': {
        // Next multiple of 8: column 10 goes to 16, and column 16 to 24.
        const int next = (column / 8 + 1) * 8;
        column = next < CONSOLE_SCREEN_COLUMNS ? next : CONSOLE_SCREEN_COLUMNS - 1;
        return;
    }
    default: break;
    }
    // The wrap waits for the next stored byte, so a full row followed by CR LF advances one row,
    // not two.
    if (column == CONSOLE_SCREEN_COLUMNS) {
        column = 0;
        line_feed();
    }
    cells[row][column++] = byte;
}

size_t console_screen_draw(ConsoleRendering rendering, unsigned char* out) {
    if (!cleared) console_screen_clear();
    size_t used = 0;
    const auto put = [&](unsigned char byte) {
        used += static_cast<size_t>(console_render_byte(rendering, byte, out + used));
    };
    for (int r = 0; r < CONSOLE_SCREEN_ROWS; ++r) {
        put('\r');
        put('\n');
    }
    for (int r = 0; r <= row; ++r) {
        int end = CONSOLE_SCREEN_COLUMNS;
        while (end > 0 && cells[r][end - 1] == ' ') --end;
        // Trimmed spaces before the cursor are put back: "A: " with the cursor at column 3 trims
        // to 2, then is drawn to 3.
        if (r == row && end < column) end = column;
        // A NUL cell is a blank, as it is drawn.
        for (int c = 0; c < end; ++c) put(cells[r][c]);
        if (r < row) {
            put('\r');
            put('\n');
        }
    }
    // Back over what follows the cursor on its row.
    for (int c = column; c < CONSOLE_SCREEN_COLUMNS; ++c) {
        bool more = false;
        for (int after = c; after < CONSOLE_SCREEN_COLUMNS && !more; ++after) more = cells[row][after] != ' ';
        if (!more) break;
        put('\b');
    }
    return used;
}
