// The silence that tells a lone Escape from the start of a key's sequence,
// as ESCDELAY sets it for curses programs.
#pragma once

// The milliseconds in escape_delay when it is a whole number from 0 to
// 10000, else KEY_SEQUENCE_GAP_MS.
int escape_delay_from(const char* escape_delay);

// escape_delay_from of ESCDELAY.
int escape_delay_ms();
