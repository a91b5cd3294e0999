// The PC's key codes: the scan codes that follow a code 0, and how Shift,
// Control and Alt change a function key's code.
#pragma once

#include <cstdint>

enum : uint8_t {
    SC_BACK_TAB = 15,  // Shift-Tab
    SC_F1 = 59, SC_F2, SC_F3, SC_F4, SC_F5, SC_F6, SC_F7, SC_F8, SC_F9, SC_F10,
    SC_HOME = 71, SC_UP = 72, SC_PAGE_UP = 73,
    SC_LEFT = 75, SC_RIGHT = 77,
    SC_END = 79, SC_DOWN = 80, SC_PAGE_DOWN = 81,
    SC_INSERT = 82, SC_DELETE = 83,
    SC_SHIFT_F1 = 84,
    SC_F11 = 133, SC_F12 = 134,
};

// The PC scan codes of a key, sent after a code 0; 0 where the PC key has
// no code with that modifier.
struct KeyCodes {
    uint8_t plain;
    uint8_t shifted;
    uint8_t control;
    uint8_t alt;
};

// F1-F10: Shift-F1 to F10 are 84-93, Control- 94-103 and Alt- 104-113.
constexpr KeyCodes function_key_codes(uint8_t plain) {
    return {plain, static_cast<uint8_t>(plain + 25), static_cast<uint8_t>(plain + 35),
            static_cast<uint8_t>(plain + 45)};
}

// A key that is Shift-Fn itself: Control or Alt on top give the PC's
// Control- and Alt-Fn.
constexpr KeyCodes shifted_function_key_codes(uint8_t plain) {
    const KeyCodes codes = function_key_codes(plain);
    return {codes.shifted, codes.shifted, codes.control, codes.alt};
}

// A key whose modified forms have no codes of their own.
constexpr KeyCodes plain_key_codes(uint8_t plain) { return {plain, 0, 0, 0}; }
