// Console bytes collected and handed to standard output in larger writes;
// on a terminal, shown as a DOS screen shows them (console_rendering.h).
#pragma once

#include "platform/console/console_rendering.h"

// Chosen once at start-up, before anything is written: the bytes as they
// are (the default) or their glyphs on a terminal.
void console_output_set_rendering(ConsoleRendering rendering);

void console_output_put(unsigned char byte);
// Writes everything collected so far.
void console_output_flush();

// On a terminal: draws the screen again as the program last drew it
// (console_screen.h), for a terminal that the shell wrote over while the
// program was stopped. Safe in a signal handler; nothing with the bytes as
// written.
void console_output_redraw();

// At the end of a program on a terminal: when the last line on the screen
// is still open (the last byte written was not a line feed), writes
// carriage return and line feed so that the shell's prompt begins a line
// of its own. Only once; nothing with the bytes as written. Safe in a
// signal handler; bytes still collected are not written.
void console_output_hand_back();
// The same at a death by signal: the line break is written only if the
// terminal takes it at once, so that a program whose output is stuck still
// ends.
void console_output_hand_back_at_once();
