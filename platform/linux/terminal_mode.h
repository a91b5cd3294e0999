// The raw mode of the console terminal and the way back to the settings
// that it had when the program started.
#pragma once

#include <cstddef>

// When standard input is a terminal, saves its settings (the one query
// also tells whether it is a terminal) and returns true; otherwise false.
bool terminal_settings_save();

// Switches the terminal to raw mode, from the settings saved before (saved
// now when they were not). Returns true when the switch was made.
bool terminal_raw_enable();

// Puts the saved settings back, once; later calls do nothing. Safe to call
// from a signal handler.
void terminal_raw_disable();

// While the program is stopped from outside the terminal has its original
// settings: pause puts them back, resume switches to raw mode again (only
// when the program is in the terminal's foreground, where it reads keys).
// Both do nothing unless raw mode is in force; both are safe in a signal
// handler.
void terminal_raw_pause();
// redraw: and the screen drawn again (terminal_on_resume), once for each
// continue.
void terminal_raw_resume(bool redraw);
void terminal_on_resume(void (*redraw)());

// The terminal's erase character as it was before the switch, or -1.
int terminal_erase_char();

// The keypad mode's strings (see console_device_set_keypad): transmit is
// written now and at each resume, local before each pause and the restore.
void terminal_keypad_set(const unsigned char* transmit, size_t transmit_length, const unsigned char* local,
                         size_t local_length);
