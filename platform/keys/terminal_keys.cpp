#include "platform/keys/terminal_keys.h"

#include "platform/keys/pc_keys.h"

static_assert(KEY_STRING_MAX == TERMINFO_STRING_MAX, "a key string holds any capability read");
static_assert(KEY_TABLE_MAX >= TERMINAL_KEY_CAPABILITIES, "the table holds every key read");

// Every capability read, its number and its key on the PC.
constexpr TerminalKeyCapabilityRow terminal_key_capabilities[TERMINAL_KEY_CAPABILITIES] = {
    {CAP_KF1, "kf1", 66, PcKeyKind::FUNCTION, 1},        {CAP_KF2, "kf2", 68, PcKeyKind::FUNCTION, 2},
    {CAP_KF3, "kf3", 69, PcKeyKind::FUNCTION, 3},        {CAP_KF4, "kf4", 70, PcKeyKind::FUNCTION, 4},
    {CAP_KF5, "kf5", 71, PcKeyKind::FUNCTION, 5},        {CAP_KF6, "kf6", 72, PcKeyKind::FUNCTION, 6},
    {CAP_KF7, "kf7", 73, PcKeyKind::FUNCTION, 7},        {CAP_KF8, "kf8", 74, PcKeyKind::FUNCTION, 8},
    {CAP_KF9, "kf9", 75, PcKeyKind::FUNCTION, 9},        {CAP_KF10, "kf10", 67, PcKeyKind::FUNCTION, 10},
    {CAP_KF11, "kf11", 216, PcKeyKind::SCAN_CODE, SC_F11}, {CAP_KF12, "kf12", 217, PcKeyKind::SCAN_CODE, SC_F12},
    {CAP_KF13, "kf13", 218, PcKeyKind::SHIFTED_FUNCTION, 1}, {CAP_KF14, "kf14", 219, PcKeyKind::SHIFTED_FUNCTION, 2},
    {CAP_KF15, "kf15", 220, PcKeyKind::SHIFTED_FUNCTION, 3}, {CAP_KF16, "kf16", 221, PcKeyKind::SHIFTED_FUNCTION, 4},
    {CAP_KF17, "kf17", 222, PcKeyKind::SHIFTED_FUNCTION, 5}, {CAP_KF18, "kf18", 223, PcKeyKind::SHIFTED_FUNCTION, 6},
    {CAP_KF19, "kf19", 224, PcKeyKind::SHIFTED_FUNCTION, 7}, {CAP_KF20, "kf20", 225, PcKeyKind::SHIFTED_FUNCTION, 8},
    {CAP_KCUU1, "kcuu1", 87, PcKeyKind::SCAN_CODE, SC_UP},   {CAP_KCUD1, "kcud1", 61, PcKeyKind::SCAN_CODE, SC_DOWN},
    {CAP_KCUB1, "kcub1", 79, PcKeyKind::SCAN_CODE, SC_LEFT}, {CAP_KCUF1, "kcuf1", 83, PcKeyKind::SCAN_CODE, SC_RIGHT},
    {CAP_KHOME, "khome", 76, PcKeyKind::SCAN_CODE, SC_HOME}, {CAP_KEND, "kend", 164, PcKeyKind::SCAN_CODE, SC_END},
    {CAP_KPP, "kpp", 82, PcKeyKind::SCAN_CODE, SC_PAGE_UP},  {CAP_KNP, "knp", 81, PcKeyKind::SCAN_CODE, SC_PAGE_DOWN},
    {CAP_KICH1, "kich1", 77, PcKeyKind::SCAN_CODE, SC_INSERT}, {CAP_KDCH1, "kdch1", 59, PcKeyKind::SCAN_CODE, SC_DELETE},
    {CAP_KBS, "kbs", 55, PcKeyKind::KEY_CODE, 8},
    // The keypad with Num Lock on: its digits and Enter.
    {CAP_KA1, "ka1", 139, PcKeyKind::KEY_CODE, '7'}, {CAP_KA3, "ka3", 140, PcKeyKind::KEY_CODE, '9'},
    {CAP_KB2, "kb2", 141, PcKeyKind::KEY_CODE, '5'}, {CAP_KC1, "kc1", 142, PcKeyKind::KEY_CODE, '1'},
    {CAP_KC3, "kc3", 143, PcKeyKind::KEY_CODE, '3'}, {CAP_KENT, "kent", 165, PcKeyKind::KEY_CODE, 13},
};

namespace {

// A capability added to the enumeration needs its row, in its place.
constexpr bool rows_in_order() {
    for (int i = 0; i < TERMINAL_KEY_CAPABILITIES; ++i) {
        if (terminal_key_capabilities[i].capability != i || terminal_key_capabilities[i].name == nullptr) {
            return false;
        }
    }
    return true;
}
static_assert(rows_in_order());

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

// F13-F20 are Shift-F1 to Shift-F8, or Shift-F3 to Shift-F10 in the VT220
// numbering.
KeyMeaning meaning_of(const TerminalKeyCapabilityRow& row, bool vt220_numbering) {
    switch (row.kind) {
        case PcKeyKind::FUNCTION: return {0, function_key_codes(static_cast<uint8_t>(SC_F1 + row.value - 1))};
        case PcKeyKind::SHIFTED_FUNCTION: {
            const int n = row.value + (vt220_numbering ? 2 : 0);
            return {0, shifted_function_key_codes(static_cast<uint8_t>(SC_F1 + n - 1))};
        }
        case PcKeyKind::SCAN_CODE: return {0, plain_key_codes(row.value)};
        case PcKeyKind::KEY_CODE: return {row.value, {}};
    }
    return {0, {}};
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
        const KeyMeaning meaning = meaning_of(terminal_key_capabilities[capability], vt220_numbering);
        key.key_code = meaning.key_code;
        key.codes = meaning.codes;
    }
}

bool terminal_keys_load(const char* name, const TerminfoPlaces& places, KeyTable& table) {
    table.count = 0;
    const long size = terminfo_load(name, places, entry_buffer, sizeof entry_buffer);
    if (size < 0) return false;
    TerminfoString strings[TERMINAL_KEY_CAPABILITIES];
    if (!terminfo_strings(entry_buffer, static_cast<size_t>(size), CAPABILITY_NUMBERS.numbers,
                          TERMINAL_KEY_CAPABILITIES, strings)) {
        return false;
    }
    terminal_keys_from_strings(strings, table);
    return true;
}
