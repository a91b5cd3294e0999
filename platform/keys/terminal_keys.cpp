#include "platform/keys/terminal_keys.h"

static_assert(KEY_STRING_MAX == TERMINFO_STRING_MAX, "a key string holds any capability read");
static_assert(KEY_TABLE_MAX >= TERMINAL_KEY_CAPABILITIES, "the table holds every key read");

namespace {

// PC scan codes.
enum : uint8_t {
    SC_F1 = 59,
    SC_SHIFT_F1 = 84,
    SC_HOME = 71, SC_UP = 72, SC_PAGE_UP = 73,
    SC_LEFT = 75, SC_RIGHT = 77,
    SC_END = 79, SC_DOWN = 80, SC_PAGE_DOWN = 81,
    SC_INSERT = 82, SC_DELETE = 83,
    SC_F11 = 133, SC_F12 = 134,
};

constexpr unsigned char ESCAPE = 27;
constexpr unsigned char DELETE = 127;

// The compiled entry is read here; one byte more than the largest entry
// tells one that is too large.
unsigned char entry_buffer[TERMINFO_ENTRY_MAX + 1];

// F1-F10 on a PC: plain, then Shift +25, Control +35, Alt +45.
KeyCodes function_key(int n) {
    const uint8_t plain = static_cast<uint8_t>(SC_F1 + n - 1);
    return {plain, static_cast<uint8_t>(plain + 25), static_cast<uint8_t>(plain + 35),
            static_cast<uint8_t>(plain + 45)};
}

// Shift-Fn: with Control or Alt on top, the PC's Control- and Alt-Fn.
KeyCodes shifted_function_key(int n) {
    const KeyCodes codes = function_key(n);
    return {codes.shifted, codes.shifted, codes.control, codes.alt};
}

KeyCodes scan_code(uint8_t code) { return {code, 0, 0, 0}; }

// F13-F20 are Shift-F1 to Shift-F8 in most entries (xterm and its kin
// send them with the Shift parameter, the SCO console as keys of their
// own). Entries that number their keys as the VT220 does, where F13 is
// Escape [ 25 ~, are those of terminals that send F11 and up for Shift-F1
// and up (rxvt, PuTTY, the Linux console): there F13-F20 are Shift-F3 to
// Shift-F10.
bool numbers_keys_as_vt220(const TerminfoString& kf13) {
    const unsigned char vt220_f13[] = {ESCAPE, '[', '2', '5', '~'};
    if (kf13.length != sizeof vt220_f13) return false;
    for (unsigned i = 0; i < sizeof vt220_f13; ++i) {
        if (kf13.bytes[i] != vt220_f13[i]) return false;
    }
    return true;
}

struct KeyMeaning {
    uint8_t key_code;  // a code of its own, or 0 for the scan codes
    KeyCodes codes;
};

KeyMeaning meaning_of(int capability, bool vt220_numbering) {
    if (capability >= CAP_KF1 && capability <= CAP_KF10) {
        return {0, function_key(capability - CAP_KF1 + 1)};
    }
    if (capability >= CAP_KF13 && capability <= CAP_KF20) {
        const int first = vt220_numbering ? 3 : 1;
        return {0, shifted_function_key(capability - CAP_KF13 + first)};
    }
    switch (capability) {
        case CAP_KF11: return {0, scan_code(SC_F11)};
        case CAP_KF12: return {0, scan_code(SC_F12)};
        case CAP_KCUU1: return {0, scan_code(SC_UP)};
        case CAP_KCUD1: return {0, scan_code(SC_DOWN)};
        case CAP_KCUB1: return {0, scan_code(SC_LEFT)};
        case CAP_KCUF1: return {0, scan_code(SC_RIGHT)};
        case CAP_KHOME: return {0, scan_code(SC_HOME)};
        case CAP_KEND: return {0, scan_code(SC_END)};
        case CAP_KPP: return {0, scan_code(SC_PAGE_UP)};
        case CAP_KNP: return {0, scan_code(SC_PAGE_DOWN)};
        case CAP_KICH1: return {0, scan_code(SC_INSERT)};
        case CAP_KDCH1: return {0, scan_code(SC_DELETE)};
        case CAP_KBS: return {8, {}};
        // The keypad with Num Lock on: its digits and Enter.
        case CAP_KA1: return {'7', {}};
        case CAP_KA3: return {'9', {}};
        case CAP_KB2: return {'5', {}};
        case CAP_KC1: return {'1', {}};
        case CAP_KC3: return {'3', {}};
        case CAP_KENT: return {13, {}};
        default: return {0, {}};
    }
}

// Strings that begin with Escape are keys. Of the single bytes only DEL
// as Delete and a control byte as Backspace are taken: any other single
// byte (an old terminal's ^H for Left, ^J for Down) keeps its own meaning,
// so that Backspace and Enter go on working.
bool usable(int capability, const TerminfoString& string) {
    if (string.length == 0) return false;
    if (string.length > 1) return string.bytes[0] == ESCAPE;
    const unsigned char byte = string.bytes[0];
    if (capability == CAP_KDCH1) return byte == DELETE;
    if (capability == CAP_KBS) {
        return (byte < 0x20 || byte == DELETE) && byte != 0 && byte != ESCAPE && byte != '\r' &&
               byte != '\n';
    }
    return false;
}

}  // namespace

// Their numbers in the standard order of string capabilities.
const uint16_t terminal_key_capability_numbers[TERMINAL_KEY_CAPABILITIES] = {
    66, 68, 69, 70, 71, 72, 73, 74, 75, 67,       // kf1-kf10
    216, 217, 218, 219, 220, 221, 222, 223, 224, 225,  // kf11-kf20
    87, 61, 79, 83,                               // kcuu1 kcud1 kcub1 kcuf1
    76, 164, 82, 81, 77, 59,                      // khome kend kpp knp kich1 kdch1
    55,                                           // kbs
    139, 140, 141, 142, 143, 165,                 // ka1 ka3 kb2 kc1 kc3 kent
};

void terminal_keys_from_strings(const TerminfoString (&strings)[TERMINAL_KEY_CAPABILITIES],
                                KeyTable& table) {
    table.count = 0;
    const bool vt220_numbering = numbers_keys_as_vt220(strings[CAP_KF13]);
    for (int capability = 0; capability < TERMINAL_KEY_CAPABILITIES; ++capability) {
        const TerminfoString& string = strings[capability];
        if (!usable(capability, string) || table.count == KEY_TABLE_MAX) continue;
        TableKey& key = table.keys[table.count++];
        key = {};
        key.length = string.length;
        for (int i = 0; i < string.length; ++i) key.string[i] = string.bytes[i];
        const KeyMeaning meaning = meaning_of(capability, vt220_numbering);
        key.key_code = meaning.key_code;
        key.codes = meaning.codes;
    }
}

bool terminal_keys_load(const char* name, const TerminfoPlaces& places, KeyTable& table) {
    table.count = 0;
    const long size = terminfo_load(name, places, entry_buffer, sizeof entry_buffer);
    if (size < 0) return false;
    TerminfoString strings[TERMINAL_KEY_CAPABILITIES];
    if (!terminfo_strings(entry_buffer, static_cast<size_t>(size), terminal_key_capability_numbers,
                          TERMINAL_KEY_CAPABILITIES, strings)) {
        return false;
    }
    terminal_keys_from_strings(strings, table);
    return true;
}
