// The Windows console's modes: saved at the start, set for a DOS console
// (input mode 0, so that Control-C, Control-Break and Control-S are keys;
// output with line feed, carriage return, backspace, tab and bell and
// nothing else taking effect), and put back on every way out: at the end,
// in the console's control handler (Control-C from a pipe's console, a
// closed window, a log-off) and in the filter of a crash.
#pragma once

#include <windows.h>

// Saves the modes of the console handles among input and output (either
// may be INVALID_HANDLE_VALUE) and installs the handlers; before_restore
// (may be null) runs in them before the modes are put back.
void console_modes_start(HANDLE input, HANDLE output, void (*before_restore)());

// Sets the DOS console's input mode; false when input is no console.
bool console_modes_raw_input();

// Puts the saved modes back, once; later calls do nothing.
void console_modes_restore();
