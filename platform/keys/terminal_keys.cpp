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
// it, or a printable character that a control byte follows (Hazeltine's
// tilde lead-in): that character is held back only for the moment the
// key's next byte takes, and a character that no control byte follows in
// that moment is itself. One that two printable characters begin would
// hold up typing them, and stays text. Two strings stay what the
// terminal's own keys make of them: the erase character is Backspace and
// CR alone is Enter, whatever key claims them; and Escape alone stays
// Escape.
bool usable(const TerminfoString& string, int erase_char) {
    if (string.length == 0) return false;
    if (is_printable(string.bytes[0]) && (string.length < 2 || is_printable(string.bytes[1]))) return false;
    if (string.length > 1) return true;
    const unsigned char byte = string.bytes[0];
    return byte != erase_char && byte != '\r' && byte != ESCAPE;
}

// A compiled entry keeps NUL as \200, as a C string cannot hold it; the
// terminal sends NUL. Strings with NUL bytes are read as the terminal sends
// them, and as stored where no key has that string (a terminal that sends
// \200 itself).
void add_key(KeyTable& table, const unsigned char* bytes, int length, const KeyMeaning& meaning) {
    if (table.count == KEY_TABLE_MAX) return;
    // Where two keys have one string, the first claims it.
    if (key_table_find(table, bytes, length) != nullptr) return;
    TableKey& key = table.keys[table.count++];
    key = {};
    key.length = static_cast<uint8_t>(length);
    for (int i = 0; i < length; ++i) key.string[i] = bytes[i];
    key.swallowed = meaning.swallowed;
    key.key_code = meaning.key_code;
    key.codes = meaning.codes;
}

void add_string(KeyTable& table, const TerminfoString& string, const KeyMeaning& meaning) {
    unsigned char sent[KEY_STRING_MAX] = {};
    bool stored_nul = false;
    for (int i = 0; i < string.length; ++i) {
        sent[i] = string.bytes[i] == 0x80 ? 0 : string.bytes[i];
        stored_nul = stored_nul || string.bytes[i] == 0x80;
    }
    add_key(table, sent, string.length, meaning);
    if (stored_nul) add_key(table, string.bytes, string.length, meaning);
}

// The extended key capabilities with a PC meaning: the cursor and editing
// keys with their modifiers (kUP5: Control-Up; kUP and kDN alone are Shift),
// the shifted function keys of the Wyse and TeleVideo entries (kF1...), and
// the keypad's keys as they type with Num Lock. Any other extended key is
// swallowed.
struct ModifiedKey {
    const char* name;
    uint8_t number;  // the built-in sequence that gives its codes: Escape [ number final
    uint8_t final_byte;
};
constexpr ModifiedKey MODIFIED_KEYS[] = {
    {"kUP", 1, 'A'}, {"kDN", 1, 'B'}, {"kRIT", 1, 'C'}, {"kLFT", 1, 'D'}, {"kHOM", 1, 'H'},
    {"kEND", 1, 'F'}, {"kIC", 2, '~'}, {"kDC", 3, '~'}, {"kPRV", 5, '~'}, {"kNXT", 6, '~'},
};
struct KeypadKey {
    const char* name;
    uint8_t code;
};
constexpr KeypadKey KEYPAD_KEYS[] = {
    {"ka2", '8'}, {"kb1", '4'}, {"kb3", '6'}, {"kc2", '2'}, {"kp5", '5'}, {"kpADD", '+'}, {"kpSUB", '-'},
    {"kpMUL", '*'}, {"kpDIV", '/'}, {"kpDOT", '.'}, {"kpCMA", ','}, {"kpZRO", '0'}, {"kpEQL", '='},
};

bool same_text(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// name begins with prefix; *rest is what follows it.
bool begins_with(const char* name, const char* prefix, const char** rest) {
    while (*prefix != '\0') {
        if (*name++ != *prefix++) return false;
    }
    *rest = name;
    return true;
}

KeyMeaning extended_meaning(const char* name) {
    for (const KeypadKey& key : KEYPAD_KEYS) {
        if (same_text(name, key.name)) return {false, key.code, {}};
    }
    for (const ModifiedKey& key : MODIFIED_KEYS) {
        const char* rest = nullptr;
        if (!begins_with(name, key.name, &rest)) continue;
        // Alone, kUP and kDN are Shift's; the others are standard then.
        uint8_t modifiers = KEY_MOD_SHIFT;
        if (rest[0] >= '2' && rest[0] <= '8' && rest[1] == '\0') {
            modifiers = static_cast<uint8_t>(rest[0] - '1');
        } else if (rest[0] != '\0') {
            continue;
        }
        uint8_t ignored = 0;
        const KeyCodes* codes = key_sequence_codes(SEQ_CSI, key.number, key.final_byte, ignored);
        if (codes == nullptr) break;
        return {false, 0, plain_key_codes(key_code_with(*codes, modifiers))};
    }
    const char* number = nullptr;
    if (begins_with(name, "kF", &number) && number[0] >= '1' && number[0] <= '9') {
        int n = 0;
        while (*number >= '0' && *number <= '9' && n < 100) n = n * 10 + (*number++ - '0');
        if (*number == '\0' && n >= 1 && n <= 12) {
            return {false, 0, plain_key_codes(key_code_with(function_key(n), KEY_MOD_SHIFT))};
        }
    }
    return {true, 0, {}};
}

struct ExtendedKeys {
    KeyTable* table;
    int erase_char;
};

void add_extended(const char* name, const TerminfoString& value, void* context) {
    auto& keys = *static_cast<ExtendedKeys*>(context);
    if (name[0] != 'k' || !usable(value, keys.erase_char)) return;
    add_string(*keys.table, value, extended_meaning(name));
}

}  // namespace

namespace {

// A function key whose string says which of F1-F12 it is and its
// modifiers, Escape [ n ; m ~ (or Escape [ 1 ; m and F1-F4's letter), m the
// modifiers plus one as xterm sends them: that key, whatever number the
// entry gives it. An entry that
// numbers its keys by tens (minix: kf11 is Shift-F1, kf21 Control-F1) is
// read so as its terminal sends them. False for any other string.
bool said_by_the_string(const TerminfoString& string, KeyMeaning* meaning) {
    const unsigned char* b = string.bytes;
    const int length = string.length;
    if (length < 6 || b[0] != ESCAPE || b[1] != '[') return false;
    int at = 2;
    unsigned number = 0;
    while (at < length && b[at] >= '0' && b[at] <= '9' && number < 1000) number = number * 10 + (b[at++] - '0');
    if (at == 2 || at >= length || b[at] != ';') return false;
    ++at;
    unsigned parameter = 0;
    const int parameter_at = at;
    while (at < length && b[at] >= '0' && b[at] <= '9' && parameter < 1000) parameter = parameter * 10 + (b[at++] - '0');
    if (at == parameter_at || at != length - 1 || parameter < 2 || parameter > 16 || number > 255) return false;
    const uint8_t final_byte = b[at];
    // Only the numbers of F1-F12 say which key; a higher one (the VT220's
    // F13 on) leaves the entry's numbering to tell.
    const bool f1_to_f12 = (number >= 11 && number <= 15) || (number >= 17 && number <= 21) || number == 23 ||
                           number == 24;
    if (final_byte == '~' ? !f1_to_f12 : (number != 1 || final_byte < 'P' || final_byte > 'S')) return false;
    uint8_t modifiers = static_cast<uint8_t>(parameter - 1);
    const KeyCodes* codes = key_sequence_codes(SEQ_CSI, static_cast<uint8_t>(final_byte == '~' ? number : 0),
                                               final_byte, modifiers);
    if (codes == nullptr) return false;
    *meaning = {false, 0, plain_key_codes(key_code_with(*codes, modifiers))};
    return true;
}

bool is_function_key(const TerminalKeyCapabilityRow& row) {
    return row.kind == PcKeyKind::FUNCTION || row.kind == PcKeyKind::NUMBERED_FUNCTION;
}

}  // namespace

void terminal_keys_from_strings(const TerminfoString (&strings)[TERMINAL_KEY_CAPABILITIES],
                                int erase_char, KeyTable& table) {
    table.count = 0;
    const bool vt220_numbering = numbers_keys_as_vt220(strings[CAP_KF13]);
    for (int capability = 0; capability < TERMINAL_KEY_CAPABILITIES; ++capability) {
        const TerminfoString& string = strings[capability];
        if (!usable(string, erase_char)) continue;
        const TerminalKeyCapabilityRow& row = terminal_key_capabilities[capability];
        KeyMeaning meaning = meaning_of(row, vt220_numbering);
        if (is_function_key(row)) (void)said_by_the_string(string, &meaning);
        add_string(table, string, meaning);
    }
}

namespace {

// The size of the entry in entry_buffer, or -1.
long loaded_size = -1;

}  // namespace

bool terminal_keys_keypad(TerminfoString& transmit, TerminfoString& local) {
    transmit.length = 0;
    local.length = 0;
    if (loaded_size < 0) return false;
    // keypad_local and keypad_xmit, in the standard order.
    const uint16_t numbers[] = {89, 88};
    TerminfoString strings[2];
    if (!terminfo_strings(entry_buffer, static_cast<size_t>(loaded_size), numbers, 2, strings)) return false;
    transmit = strings[0];
    local = strings[1];
    return true;
}

bool terminal_keys_load(const char* name, const TerminfoPlaces& places, int erase_char, KeyTable& table) {
    table.count = 0;
    const long size = terminfo_load(name, places, entry_buffer, sizeof entry_buffer);
    loaded_size = size;
    if (size < 0) return false;
    TerminfoString strings[TERMINAL_KEY_CAPABILITIES];
    if (!terminfo_strings(entry_buffer, static_cast<size_t>(size), CAPABILITY_NUMBERS.numbers,
                          TERMINAL_KEY_CAPABILITIES, strings)) {
        return false;
    }
    terminal_keys_from_strings(strings, erase_char, table);
    // After every standard key: where an extended one has the same string,
    // the standard one keeps it.
    ExtendedKeys extended = {&table, erase_char};
    (void)terminfo_extended_strings(entry_buffer, static_cast<size_t>(size), add_extended, &extended);
    return true;
}
