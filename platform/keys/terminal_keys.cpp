#include "platform/keys/terminal_keys.h"

#include "platform/keys/pc_keys.h"

static_assert(KEY_STRING_MAX == TERMINFO_STRING_MAX, "a key string holds any capability read");
static_assert(KEY_TABLE_MAX >= TERMINAL_KEY_CAPABILITIES, "the table holds every key read");

constexpr TerminalKeyCapabilityRow terminal_key_capabilities[TERMINAL_KEY_CAPABILITIES] = {
#define TERMINAL_KEY_ROW(name, capname, number, kind, value) \
    {capname, number, PcKeyKind::kind, static_cast<uint8_t>(value)},
    TERMINAL_KEY_CAPABILITY_ROWS(TERMINAL_KEY_ROW)
#undef TERMINAL_KEY_ROW
};

namespace {

struct CapabilityNumbers {
    uint16_t numbers[TERMINAL_KEY_CAPABILITIES];
};
constexpr CapabilityNumbers numbers_of_capabilities() {
    CapabilityNumbers all = {};
    for (int i = 0; i < TERMINAL_KEY_CAPABILITIES; ++i) all.numbers[i] = terminal_key_capabilities[i].number;
    return all;
}
constexpr CapabilityNumbers CAPABILITY_NUMBERS = numbers_of_capabilities();

constexpr unsigned char ESCAPE = 27;
constexpr unsigned char DELETE = 127;

// The compiled entry is read here; one byte more than the largest entry
// tells one that is too large.
unsigned char entry_buffer[TERMINFO_ENTRY_MAX + 1];

// Entries that number their keys as the VT220 does, where F13 is
// Escape [ 25 ~, are those of terminals that send F11 and up for Shift-F1
// and up (rxvt, PuTTY, the Linux console).
bool numbers_keys_as_vt220(const TerminfoString& kf13) {
    const unsigned char vt220_f13[] = {ESCAPE, '[', '2', '5', '~'};
    if (kf13.length != sizeof vt220_f13) return false;
    for (unsigned i = 0; i < sizeof vt220_f13; ++i) {
        if (kf13.bytes[i] != vt220_f13[i]) return false;
    }
    return true;
}

// kfn from kf13 on: which F-key, with which modifiers. Most entries (xterm
// and its kin, the SCO console, cons25) go by twelves: Shift-, Control-,
// Control-Shift-, Alt- and Alt-Shift-F1 to F12. The VT220 numbering goes on
// from F13 = Shift-F3 to Shift-F12 (kf22), then Control-F1 to F12 and
// Control-Shift-F3 to F12 (kf44), as rxvt sends them. 0: no such key.
struct NumberedKey {
    int n;
    uint8_t modifiers;
};
NumberedKey numbered_key(int number, bool vt220_numbering) {
    if (vt220_numbering) {
        if (number <= 22) return {number - 10, KEY_MOD_SHIFT};
        if (number <= 34) return {number - 22, KEY_MOD_CONTROL};
        if (number <= 44) return {number - 32, KEY_MOD_CONTROL | KEY_MOD_SHIFT};
        return {0, 0};
    }
    constexpr uint8_t BY_TWELVES[] = {KEY_MOD_SHIFT, KEY_MOD_CONTROL, KEY_MOD_CONTROL | KEY_MOD_SHIFT,
                                      KEY_MOD_ALT, KEY_MOD_ALT | KEY_MOD_SHIFT};
    const int group = (number - 13) / 12;
    if (group >= static_cast<int>(sizeof BY_TWELVES)) return {0, 0};
    return {(number - 13) % 12 + 1, BY_TWELVES[group]};
}

// F1-F10 have the PC's Shift, Control and Alt codes; F11 and F12 their
// plain ones.
KeyCodes function_key(int n) {
    if (n == 11) return plain_key_codes(SC_F11);
    if (n == 12) return plain_key_codes(SC_F12);
    return function_key_codes(static_cast<uint8_t>(SC_F1 + n - 1));
}

struct KeyMeaning {
    bool swallowed;    // a key with no PC meaning
    uint8_t key_code;  // a code of its own, or 0 for the scan codes
    KeyCodes codes;
};

KeyMeaning meaning_of(const TerminalKeyCapabilityRow& row, bool vt220_numbering) {
    switch (row.kind) {
        case PcKeyKind::FUNCTION: return {false, 0, function_key(row.value)};
        case PcKeyKind::NUMBERED_FUNCTION: {
            const NumberedKey key = numbered_key(row.value, vt220_numbering);
            if (key.n == 0) return {true, 0, {}};
            return {false, 0, plain_key_codes(key_code_with(function_key(key.n), key.modifiers))};
        }
        case PcKeyKind::SCAN_CODE: return {false, 0, plain_key_codes(row.value)};
        case PcKeyKind::KEY_CODE: return {false, row.value, {}};
        case PcKeyKind::NONE: break;
    }
    return {true, 0, {}};
}

bool is_printable(unsigned char byte) { return byte >= 0x20 && byte < DELETE; }

// A string is a key when a control byte, DEL or a byte from 0x80 on begins
// it: one that begins with a printable character would hold up typing it.
// Two strings stay what the terminal's own keys make of them: the erase
// character is Backspace and CR alone is Enter, whatever key claims them;
// and Escape alone stays Escape.
bool usable(const TerminfoString& string, int erase_char) {
    if (string.length == 0 || is_printable(string.bytes[0])) return false;
    if (string.length > 1) return true;
    const unsigned char byte = string.bytes[0];
    return byte != erase_char && byte != '\r' && byte != ESCAPE;
}

}  // namespace

void terminal_keys_from_strings(const TerminfoString (&strings)[TERMINAL_KEY_CAPABILITIES],
                                int erase_char, KeyTable& table) {
    table.count = 0;
    const bool vt220_numbering = numbers_keys_as_vt220(strings[CAP_KF13]);
    for (int capability = 0; capability < TERMINAL_KEY_CAPABILITIES; ++capability) {
        const TerminfoString& string = strings[capability];
        if (!usable(string, erase_char) || table.count == KEY_TABLE_MAX) continue;
        // Where two keys have one string, the first claims it.
        if (key_table_find(table, string.bytes, string.length) != nullptr) continue;
        TableKey& key = table.keys[table.count++];
        key = {};
        key.length = string.length;
        for (int i = 0; i < string.length; ++i) key.string[i] = string.bytes[i];
        const KeyMeaning meaning = meaning_of(terminal_key_capabilities[capability], vt220_numbering);
        key.swallowed = meaning.swallowed;
        key.key_code = meaning.key_code;
        key.codes = meaning.codes;
    }
}

bool terminal_keys_load(const char* name, const TerminfoPlaces& places, int erase_char, KeyTable& table) {
    table.count = 0;
    const long size = terminfo_load(name, places, entry_buffer, sizeof entry_buffer);
    if (size < 0) return false;
    TerminfoString strings[TERMINAL_KEY_CAPABILITIES];
    if (!terminfo_strings(entry_buffer, static_cast<size_t>(size), CAPABILITY_NUMBERS.numbers,
                          TERMINAL_KEY_CAPABILITIES, strings)) {
        return false;
    }
    terminal_keys_from_strings(strings, erase_char, table);
    return true;
}
