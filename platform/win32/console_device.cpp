// The console on Windows: standard input and output as pipes or files,
// byte for byte through ReadFile and WriteFile (never the C library's text
// mode, which would stop at ^Z and add carriage returns), or as the
// console itself: its key events read one by one, and the glyphs written
// in UTF-16 with WriteConsoleW, whatever the console's code page.
#include "platform/system/console_device.h"

#include <cstdint>

#include <windows.h>

#include "platform/win32/console_modes.h"

namespace {

HANDLE input = INVALID_HANDLE_VALUE;
HANDLE output = INVALID_HANDLE_VALUE;
bool input_is_console = false;
bool output_is_console = false;
bool input_ended = false;

void find_handles() {
    static bool found = false;
    if (found) return;
    found = true;
    input = GetStdHandle(STD_INPUT_HANDLE);
    output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    input_is_console = input != nullptr && input != INVALID_HANDLE_VALUE && GetConsoleMode(input, &mode);
    output_is_console = output != nullptr && output != INVALID_HANDLE_VALUE && GetConsoleMode(output, &mode);
}

uint8_t modifiers_of(DWORD state) {
    uint8_t modifiers = 0;
    if ((state & SHIFT_PRESSED) != 0) modifiers |= CONSOLE_KEY_SHIFT;
    if ((state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0) modifiers |= CONSOLE_KEY_CONTROL;
    if ((state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0) modifiers |= CONSOLE_KEY_ALT;
    return modifiers;
}

// The console's UTF-8 (the glyphs of console_rendering) as UTF-16, a
// character at a time; the renderer never splits one between writes.
size_t next_character(const unsigned char* bytes, size_t count, wchar_t* character) {
    const unsigned char lead = bytes[0];
    size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
    if (length > count) length = count;
    uint32_t code = length == 1 ? lead : length == 2 ? (lead & 0x1Fu) : (lead & 0x0Fu);
    for (size_t i = 1; i < length; ++i) code = (code << 6) | (bytes[i] & 0x3Fu);
    *character = static_cast<wchar_t>(code);
    return length;
}

void write_console(const unsigned char* bytes, size_t count) {
    wchar_t text[1024];
    size_t done = 0;
    while (done < count) {
        DWORD used = 0;
        while (done < count && used < sizeof text / sizeof text[0]) {
            done += next_character(bytes + done, count - done, &text[used]);
            ++used;
        }
        DWORD written = 0;
        if (!WriteConsoleW(output, text, used, &written, nullptr)) return;
    }
}

void write_file(const unsigned char* bytes, size_t count) {
    size_t done = 0;
    while (done < count) {
        DWORD written = 0;
        const DWORD chunk = count - done < 0x40000000u ? static_cast<DWORD>(count - done) : 0x40000000u;
        // A reader that went away takes nothing more: the rest is lost.
        if (!WriteFile(output, bytes + done, chunk, &written, nullptr) || written == 0) return;
        done += written;
    }
}

}  // namespace

int console_device_read(int timeout_ms) {
    find_handles();
    if (input_ended) return CONSOLE_BYTE_END;
    if (timeout_ms >= 0 && WaitForSingleObject(input, static_cast<DWORD>(timeout_ms)) == WAIT_TIMEOUT) {
        return CONSOLE_BYTE_NONE;
    }
    unsigned char byte = 0;
    DWORD got = 0;
    if (ReadFile(input, &byte, 1, &got, nullptr) && got == 1) return byte;
    // The end of the file, a writer that closed the pipe, or a handle that
    // cannot be read: no key will ever come again.
    input_ended = true;
    return CONSOLE_BYTE_END;
}

int console_device_read_key(ConsoleKeyEvent* event, int timeout_ms) {
    find_handles();
    if (input_ended) return CONSOLE_BYTE_END;
    for (;;) {
        if (timeout_ms >= 0 && WaitForSingleObject(input, static_cast<DWORD>(timeout_ms)) == WAIT_TIMEOUT) {
            return CONSOLE_BYTE_NONE;
        }
        INPUT_RECORD record;
        DWORD got = 0;
        if (!ReadConsoleInputW(input, &record, 1, &got)) {
            input_ended = true;
            return CONSOLE_BYTE_END;
        }
        if (got != 1 || record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        event->virtual_key = key.wVirtualKeyCode;
        event->character = key.uChar.UnicodeChar;
        event->repeat = key.wRepeatCount;
        event->modifiers = modifiers_of(key.dwControlKeyState);
        return 0;
    }
}

void console_device_write(const unsigned char* bytes, size_t count) {
    find_handles();
    if (output_is_console) {
        write_console(bytes, count);
    } else {
        write_file(bytes, count);
    }
}

// A console takes what it is given at once; a pipe's writer is ended with
// the process whatever it waits for.
void console_device_write_at_once(const unsigned char* bytes, size_t count) {
    console_device_write(bytes, count);
}

bool console_device_output_is_terminal() {
    find_handles();
    return output_is_console;
}

bool console_device_output_is_unicode() {
    find_handles();
    return output_is_console;
}

bool console_device_reads_key_events() {
    find_handles();
    return input_is_console;
}

void console_device_start() { find_handles(); }

bool console_device_start_terminal(void (*hand_back)()) {
    find_handles();
    console_modes_start(input_is_console ? input : INVALID_HANDLE_VALUE,
                        output_is_console ? output : INVALID_HANDLE_VALUE, hand_back);
    console_modes_raw_input();
    // The console's keys come as events, not bytes to translate.
    return false;
}

// A console has no erase character: Backspace is its own key.
// The console reports keys: no terminal's keypad mode to set.
void console_device_set_keypad(const unsigned char*, size_t, const unsigned char*, size_t) {}

// The console keeps its screen while the program waits; there is no stop.
void console_device_on_resume(void (*)()) {}

int console_device_erase_char() { return -1; }

void console_device_restore() { console_modes_restore(); }

void console_device_exit(int status) { ExitProcess(static_cast<UINT>(status & 0xFF)); }
