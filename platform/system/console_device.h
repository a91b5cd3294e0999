// The console as the operating system gives it: standard input and output,
// and the terminal behind them when there is one. The folder of each
// operating system implements these (linux/console_device.cpp); the
// console's logic (console/) is written against them alone.
#pragma once

#include <cstddef>
#include <cstdint>

// What console_device_read answers besides a byte 0-255.
constexpr int CONSOLE_BYTE_END = -1;   // the end of input: no byte will ever come again
constexpr int CONSOLE_BYTE_NONE = -2;  // no byte came within the wait

// The next byte, CONSOLE_BYTE_END, or CONSOLE_BYTE_NONE when timeout_ms is
// not negative and no byte came within it. Once input has ended, every later
// read reports the end at once.
int console_device_read(int timeout_ms);

// Writes the bytes to standard output: everything, or as much as the
// console takes (a console that is gone loses the rest, as a screen that is
// switched off). Safe in a signal handler.
void console_device_write(const unsigned char* bytes, size_t count);

// Writes what the console takes at once, without waiting, and drops the
// rest: for a signal handler, which must end the program whatever the
// state of its output.
void console_device_write_at_once(const unsigned char* bytes, size_t count);

// Whether standard output is a terminal, which shows glyphs.
bool console_device_output_is_terminal();

// Whether that terminal shows every character whatever the locale says: a
// console written in UTF-16 (Windows) does.
bool console_device_output_is_unicode();

// A key as a console that reports keys rather than bytes gives it (the
// Windows console): the key's virtual-key number, the character it types
// (UTF-16, 0 for none), how many times it was pressed, and the modifiers
// held (CONSOLE_KEY_*).
struct ConsoleKeyEvent {
    uint16_t virtual_key;
    uint16_t character;
    uint16_t repeat;
    uint8_t modifiers;
};
enum : uint8_t {
    CONSOLE_KEY_SHIFT = 1,
    CONSOLE_KEY_CONTROL = 2,
    CONSOLE_KEY_ALT = 4,
};

// True when standard input is such a console: its keys come from
// console_device_read_key, and console_device_read is not used.
bool console_device_reads_key_events();

// The next key pressed: 0, CONSOLE_BYTE_END, or CONSOLE_BYTE_NONE when
// timeout_ms is not negative and no key came within it.
int console_device_read_key(ConsoleKeyEvent* event, int timeout_ms);

// Once, at the start: a reader of the output that goes away neither ends
// the program nor changes its exit status.
void console_device_start();

// When standard input is a terminal: saves its settings, installs the
// handlers that put them back on every way out (they call hand_back first,
// which may write to the console), and switches it to raw mode. True when
// the terminal is raw and its bytes are to be translated into PC keys; a
// console that reports keys (console_device_reads_key_events) answers false.
bool console_device_start_terminal(void (*hand_back)());

// The keypad mode of the terminal's entry (smkx and rmkx of terminfo), of
// up to CONSOLE_KEYPAD_STRING_MAX bytes each: transmit is sent now and
// whenever raw mode comes back after a stop, local wherever the terminal is
// handed back (every end, signal and stop). Nothing is sent on a console
// that reports keys, or where the terminal is not raw.
constexpr size_t CONSOLE_KEYPAD_STRING_MAX = 20;
void console_device_set_keypad(const unsigned char* transmit, size_t transmit_length, const unsigned char* local,
                               size_t local_length);

// Called when raw mode comes back after a stop, once the terminal is the
// program's again and before the keypad mode is sent: the screen is drawn
// again there. A console that keeps its screen (Windows) never calls it.
void console_device_on_resume(void (*redraw)());

// The terminal's erase character before the switch, or -1.
int console_device_erase_char();

// Puts the terminal's settings back, once. Safe in a signal handler.
void console_device_restore();

// Ends the process with the low 8 bits of status, at once: no handler, no
// buffer of the C library.
[[noreturn]] void console_device_exit(int status);
