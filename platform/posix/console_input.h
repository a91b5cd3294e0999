// Bytes from standard input, with the end of input remembered: once it has
// ended, every later read reports the end at once.
#pragma once

#include "platform/keys/key_translator.h"

// The next byte 0-255, KEY_BYTE_END, or KEY_BYTE_NONE when timeout_ms is not
// negative and no byte came within it. Interrupted waits are resumed.
int console_input_byte(int timeout_ms);

// The silence that tells a lone Escape from the start of a key's sequence:
// the milliseconds in escape_delay when it is a whole number from 0 to
// 10000 (as ESCDELAY is given to curses programs), else
// KEY_SEQUENCE_GAP_MS.
int escape_delay_from(const char* escape_delay);

// escape_delay_from of ESCDELAY.
int console_escape_delay_ms();
