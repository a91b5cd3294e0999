// Console output and line input: the formatting engine with its repeat
// conversion, its console and buffer front ends, the key wait and the small
// line editor.
#pragma once

#include "runtime/format_args.h"

// Takes one character (the low 8 bits of ch); its result is ignored.
using OutputRoutine = void (*)(int ch);

// Formats into the output routine; returns the number of characters handed to it.
int format_text(OutputRoutine out, const char* format, FormatArgs args);

// format_text onto the console (line feed as carriage return + line feed).
int con_print_list(const char* format, FormatArgs args);
// format_text into buffer, NUL-terminated; the buffer must be large enough.
int buf_print_list(char* buffer, const char* format, FormatArgs args);

template <typename... A>
int con_print(const char* format, A... args) {
    const FormatArgPack<A...> pack(args...);
    return con_print_list(format, pack.list());
}

template <typename... A>
int buf_print(char* buffer, const char* format, A... args) {
    const FormatArgPack<A...> pack(args...);
    return buf_print_list(buffer, format, pack.list());
}

void con_put_char(int ch);
void con_write_byte(int byte);

// Waits for one key, masks it to 7 bits; echoes it when the low 8 bits of
// echo are not zero.
int key_wait(int echo);
// Reads an edited line into buffer (at most size - 1 characters and a NUL).
// Returns the buffer, or nullptr for Control-D on an empty line.
char* line_input(char* buffer, int size);
void erase_last_char();

// What happens when the console's input has ended for good: the program's
// own way of quitting. The action must end the program; when none is set,
// or it returns, the program ends with status 0.
void set_end_of_input_action(void (*action)());
