// The keys of a console that reports keys rather than bytes (the Windows
// console) as PC key codes: the function, cursor and editing keys become
// code 0 and the same scan codes as a terminal's sequences give them, every
// other key the character it types, '?' for one the kit's answers never
// hold. A key that types nothing (Shift alone, say) gives nothing.
#pragma once

#include <cstdint>

#include "platform/system/console_device.h"

// The codes of one press of the key: 0 to 2 of them, written to codes.
int key_event_codes(const ConsoleKeyEvent& event, uint8_t codes[2]);

// Reads the console's keys and hands out their codes one at a time,
// honouring each key's repeat count.
struct KeyEventReader {
    uint8_t codes[2];
    int count;
    int next;
    unsigned repeats_left;
};

// The next code 0-255, CONSOLE_BYTE_END or CONSOLE_BYTE_NONE, as
// console_device_read would give it.
int key_event_reader_next(KeyEventReader& reader, int timeout_ms);
