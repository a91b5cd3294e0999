// The key table of the operator's terminal type ($TERM), from its compiled
// terminfo entry: function keys F1-F20, the cursor and editing keys,
// Backspace and the keypad.
#pragma once

#include "platform/keys/key_table.h"
#include "platform/keys/terminfo_reader.h"

// The key capabilities that are read, in the order in which they claim a
// string that an entry gives to more than one key: function keys, cursor
// and editing keys, Backspace, then the keypad.
enum TerminalKeyCapability {
    CAP_KF1, CAP_KF2, CAP_KF3, CAP_KF4, CAP_KF5, CAP_KF6, CAP_KF7, CAP_KF8, CAP_KF9, CAP_KF10,
    CAP_KF11, CAP_KF12, CAP_KF13, CAP_KF14, CAP_KF15, CAP_KF16, CAP_KF17, CAP_KF18, CAP_KF19,
    CAP_KF20,
    CAP_KCUU1, CAP_KCUD1, CAP_KCUB1, CAP_KCUF1,
    CAP_KHOME, CAP_KEND, CAP_KPP, CAP_KNP, CAP_KICH1, CAP_KDCH1,
    CAP_KBS,
    CAP_KA1, CAP_KA3, CAP_KB2, CAP_KC1, CAP_KC3, CAP_KENT,
    TERMINAL_KEY_CAPABILITIES
};

// What a capability's key is on the PC.
enum class PcKeyKind : uint8_t {
    FUNCTION,          // Fn, value n
    SHIFTED_FUNCTION,  // kf13 and up: Shift-Fn, from value n on (see below)
    SCAN_CODE,         // value: the scan code after a code 0
    KEY_CODE,          // value: a code of its own (Backspace, the keypad)
};

// One capability: its name, its place among the string capabilities of a
// compiled entry (the standard order), and its key on the PC.
struct TerminalKeyCapabilityRow {
    TerminalKeyCapability capability;
    const char* name;
    uint16_t number;
    PcKeyKind kind;
    uint8_t value;
};

// Every capability read, in the order of the enumeration.
extern const TerminalKeyCapabilityRow terminal_key_capabilities[TERMINAL_KEY_CAPABILITIES];

// Builds the table from the strings of the capabilities above (absent
// ones have length 0).
void terminal_keys_from_strings(const TerminfoString (&strings)[TERMINAL_KEY_CAPABILITIES],
                                KeyTable& table);

// Reads the entry of the terminal type name from the places and builds its
// table. False, with an empty table, when there is no usable entry.
bool terminal_keys_load(const char* name, const TerminfoPlaces& places, KeyTable& table);
