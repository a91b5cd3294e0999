#include "platform/keys/key_events.h"

#include "platform/keys/key_sequences.h"

namespace {

// Virtual-key numbers, as the console reports them.
enum : uint16_t {
    VK_CANCEL = 0x03,  // Control-Break
    VK_TAB = 0x09,
    VK_CLEAR = 0x0C,   // the keypad's 5 without Num Lock
    VK_PRIOR = 0x21, VK_NEXT, VK_END, VK_HOME, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN,
    VK_INSERT = 0x2D, VK_DELETE = 0x2E,
    VK_DIGIT_2 = 0x32,
    VK_F1 = 0x70,
};

struct VirtualKeyRow {
    uint16_t virtual_key;
    KeyCodes codes;
};

// The keys that give code 0 and a scan code, with the codes their
// modified forms have on a PC (the same as from a terminal's sequences).
constexpr VirtualKeyRow scan_code_keys[] = {
    {VK_F1 + 0, function_key_codes(SC_F1)},  {VK_F1 + 1, function_key_codes(SC_F2)},
    {VK_F1 + 2, function_key_codes(SC_F3)},  {VK_F1 + 3, function_key_codes(SC_F4)},
    {VK_F1 + 4, function_key_codes(SC_F5)},  {VK_F1 + 5, function_key_codes(SC_F6)},
    {VK_F1 + 6, function_key_codes(SC_F7)},  {VK_F1 + 7, function_key_codes(SC_F8)},
    {VK_F1 + 8, function_key_codes(SC_F9)},  {VK_F1 + 9, function_key_codes(SC_F10)},
    {VK_F1 + 10, plain_key_codes(SC_F11)},   {VK_F1 + 11, plain_key_codes(SC_F12)},
    {VK_UP, plain_key_codes(SC_UP)},         {VK_DOWN, plain_key_codes(SC_DOWN)},
    {VK_LEFT, plain_key_codes(SC_LEFT)},     {VK_RIGHT, plain_key_codes(SC_RIGHT)},
    {VK_HOME, plain_key_codes(SC_HOME)},     {VK_END, plain_key_codes(SC_END)},
    {VK_PRIOR, plain_key_codes(SC_PAGE_UP)}, {VK_NEXT, plain_key_codes(SC_PAGE_DOWN)},
    {VK_INSERT, plain_key_codes(SC_INSERT)}, {VK_DELETE, plain_key_codes(SC_DELETE)},
};

uint8_t modifiers_of(const ConsoleKeyEvent& event) {
    uint8_t modifiers = 0;
    if ((event.modifiers & CONSOLE_KEY_SHIFT) != 0) modifiers |= KEY_MOD_SHIFT;
    if ((event.modifiers & CONSOLE_KEY_CONTROL) != 0) modifiers |= KEY_MOD_CONTROL;
    if ((event.modifiers & CONSOLE_KEY_ALT) != 0) modifiers |= KEY_MOD_ALT;
    return modifiers;
}

int scan_code(uint8_t code, uint8_t codes[2]) {
    codes[0] = 0;
    codes[1] = code;
    return 2;
}

}  // namespace

int key_event_codes(const ConsoleKeyEvent& event, uint8_t codes[2]) {
    for (const VirtualKeyRow& row : scan_code_keys) {
        if (row.virtual_key == event.virtual_key) return scan_code(key_code_with(row.codes, modifiers_of(event)), codes);
    }
    const bool control = (event.modifiers & CONSOLE_KEY_CONTROL) != 0;
    if (event.virtual_key == VK_TAB && (event.modifiers & CONSOLE_KEY_SHIFT) != 0 && !control) {
        return scan_code(SC_BACK_TAB, codes);
    }
    // Control-2 is the PC's Control-@, which types code 0 and 3.
    if (event.virtual_key == VK_DIGIT_2 && control && event.character == 0) return scan_code(3, codes);
    // Control-Break is a key, as Control-C is.
    if (event.virtual_key == VK_CANCEL) {
        codes[0] = 3;
        return 1;
    }
    if (event.virtual_key == VK_CLEAR && event.character == 0) {
        codes[0] = '5';
        return 1;
    }
    if (event.character == 0) return 0;
    // The low half of a character beyond the first 65,536 follows its high
    // half, which has given the '?' already.
    if (event.character >= 0xDC00 && event.character <= 0xDFFF) return 0;
    codes[0] = event.character < 0x80 ? static_cast<uint8_t>(event.character) : '?';
    return 1;
}

int key_event_reader_next(KeyEventReader& reader, int timeout_ms) {
    while (reader.next >= reader.count) {
        if (reader.repeats_left > 0) {
            --reader.repeats_left;
            reader.next = 0;
            continue;
        }
        ConsoleKeyEvent event{};
        const int got = console_device_read_key(&event, timeout_ms);
        if (got < 0) return got;
        reader.count = key_event_codes(event, reader.codes);
        reader.next = 0;
        reader.repeats_left = event.repeat > 1 ? event.repeat - 1u : 0u;
        if (reader.count == 0) reader.repeats_left = 0;
    }
    return reader.codes[reader.next++];
}
