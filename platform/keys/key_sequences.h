// The escape sequences of the terminal families that the console knows,
// and the PC scan codes that they stand for.
#pragma once

#include <cstdint>

#include "platform/keys/pc_keys.h"

// How a sequence is introduced after Escape.
enum : uint8_t {
    SEQ_CSI = '[',       // Escape [
    SEQ_SS3 = 'O',       // Escape O
    SEQ_LINUX_FKEY = 0,  // Escape [ [ (Linux console F1-F5)
};

// Modifiers as the xterm parameter encodes them (parameter - 1).
enum : uint8_t {
    KEY_MOD_SHIFT = 1,
    KEY_MOD_ALT = 2,
    KEY_MOD_CONTROL = 4,
    KEY_MOD_META = 8,  // taken as Alt
};

struct KeySequence {
    uint8_t introducer;  // SEQ_CSI, SEQ_SS3 or SEQ_LINUX_FKEY
    uint8_t number;      // the key number of a "number ~" sequence, else 0
    uint8_t final_byte;
    KeyCodes codes;
};

// The codes of the key that a sequence names, or null. rxvt's modifier
// endings (^ $ @) are added to modifiers.
const KeyCodes* key_sequence_codes(uint8_t introducer, uint8_t number, uint8_t final_byte,
                                   uint8_t& modifiers);

// The code with these modifiers: Alt before Control before Shift, as on a
// PC; a modifier for which the key has no code of its own gives the plain
// code.
uint8_t key_code_with(const KeyCodes& codes, uint8_t modifiers);
