#include "platform/keys/key_sequences.h"

namespace {

constexpr KeySequence function_key(uint8_t introducer, uint8_t number, uint8_t final_byte,
                                   uint8_t plain) {
    return {introducer, number, final_byte, function_key_codes(plain)};
}

// rxvt's Shift-F3 to Shift-F10, which continue the VT220 numbering as
// F13 to F20: Shift is part of the key, Control or Alt may come on top.
constexpr KeySequence shifted_function_key(uint8_t number, uint8_t plain) {
    return {SEQ_CSI, number, '~', shifted_function_key_codes(plain)};
}

constexpr KeySequence plain_key(uint8_t introducer, uint8_t number, uint8_t final_byte,
                                uint8_t plain) {
    return {introducer, number, final_byte, plain_key_codes(plain)};
}

// Every sequence the console translates. A "number ~" sequence has its
// number; the letter forms have 0 (a leading parameter of 1 counts as none).
constexpr KeySequence sequences[] = {
    // Cursor keys, VT100 cursor mode and application mode.
    plain_key(SEQ_CSI, 0, 'A', SC_UP),
    plain_key(SEQ_CSI, 0, 'B', SC_DOWN),
    plain_key(SEQ_CSI, 0, 'C', SC_RIGHT),
    plain_key(SEQ_CSI, 0, 'D', SC_LEFT),
    plain_key(SEQ_SS3, 0, 'A', SC_UP),
    plain_key(SEQ_SS3, 0, 'B', SC_DOWN),
    plain_key(SEQ_SS3, 0, 'C', SC_RIGHT),
    plain_key(SEQ_SS3, 0, 'D', SC_LEFT),
    // rxvt's Shift- and Control-arrows: the plain keys on the PC.
    plain_key(SEQ_CSI, 0, 'a', SC_UP),
    plain_key(SEQ_CSI, 0, 'b', SC_DOWN),
    plain_key(SEQ_CSI, 0, 'c', SC_RIGHT),
    plain_key(SEQ_CSI, 0, 'd', SC_LEFT),
    plain_key(SEQ_SS3, 0, 'a', SC_UP),
    plain_key(SEQ_SS3, 0, 'b', SC_DOWN),
    plain_key(SEQ_SS3, 0, 'c', SC_RIGHT),
    plain_key(SEQ_SS3, 0, 'd', SC_LEFT),
    // Home and End, xterm style.
    plain_key(SEQ_CSI, 0, 'H', SC_HOME),
    plain_key(SEQ_CSI, 0, 'F', SC_END),
    plain_key(SEQ_SS3, 0, 'H', SC_HOME),
    plain_key(SEQ_SS3, 0, 'F', SC_END),
    // The VT220 editing keypad; 7 and 8 are the rxvt Home and End.
    plain_key(SEQ_CSI, 1, '~', SC_HOME),
    plain_key(SEQ_CSI, 2, '~', SC_INSERT),
    plain_key(SEQ_CSI, 3, '~', SC_DELETE),
    plain_key(SEQ_CSI, 4, '~', SC_END),
    plain_key(SEQ_CSI, 5, '~', SC_PAGE_UP),
    plain_key(SEQ_CSI, 6, '~', SC_PAGE_DOWN),
    plain_key(SEQ_CSI, 7, '~', SC_HOME),
    plain_key(SEQ_CSI, 8, '~', SC_END),
    // F1-F4: VT100 SS3, and the CSI form xterm uses with modifiers.
    function_key(SEQ_SS3, 0, 'P', SC_F1),
    function_key(SEQ_SS3, 0, 'Q', SC_F2),
    function_key(SEQ_SS3, 0, 'R', SC_F3),
    function_key(SEQ_SS3, 0, 'S', SC_F4),
    function_key(SEQ_CSI, 0, 'P', SC_F1),
    function_key(SEQ_CSI, 0, 'Q', SC_F2),
    function_key(SEQ_CSI, 0, 'R', SC_F3),
    function_key(SEQ_CSI, 0, 'S', SC_F4),
    // F1-F12 as VT220 numbers; 11-14 are the rxvt F1-F4.
    function_key(SEQ_CSI, 11, '~', SC_F1),
    function_key(SEQ_CSI, 12, '~', SC_F2),
    function_key(SEQ_CSI, 13, '~', SC_F3),
    function_key(SEQ_CSI, 14, '~', SC_F4),
    function_key(SEQ_CSI, 15, '~', SC_F5),
    function_key(SEQ_CSI, 17, '~', SC_F6),
    function_key(SEQ_CSI, 18, '~', SC_F7),
    function_key(SEQ_CSI, 19, '~', SC_F8),
    function_key(SEQ_CSI, 20, '~', SC_F9),
    function_key(SEQ_CSI, 21, '~', SC_F10),
    plain_key(SEQ_CSI, 23, '~', SC_F11),
    plain_key(SEQ_CSI, 24, '~', SC_F12),
    // rxvt's Shift-F3 to Shift-F10 (its Shift-F1 and F2 are F11 and F12).
    shifted_function_key(25, SC_F3),
    shifted_function_key(26, SC_F4),
    shifted_function_key(28, SC_F5),
    shifted_function_key(29, SC_F6),
    shifted_function_key(31, SC_F7),
    shifted_function_key(32, SC_F8),
    shifted_function_key(33, SC_F9),
    shifted_function_key(34, SC_F10),
    // The Linux console's F1-F5.
    plain_key(SEQ_LINUX_FKEY, 0, 'A', SC_F1),
    plain_key(SEQ_LINUX_FKEY, 0, 'B', SC_F2),
    plain_key(SEQ_LINUX_FKEY, 0, 'C', SC_F3),
    plain_key(SEQ_LINUX_FKEY, 0, 'D', SC_F4),
    plain_key(SEQ_LINUX_FKEY, 0, 'E', SC_F5),
};

// rxvt ends a modified "number ~" sequence with ^ (Control), $ (Shift)
// or @ (both) instead of a modifier parameter.
void fold_rxvt_modifier(uint8_t& final_byte, uint8_t& modifiers) {
    switch (final_byte) {
        case '^': modifiers |= KEY_MOD_CONTROL; break;
        case '$': modifiers |= KEY_MOD_SHIFT; break;
        case '@': modifiers |= KEY_MOD_CONTROL | KEY_MOD_SHIFT; break;
        default: return;
    }
    final_byte = '~';
}

}  // namespace

uint8_t key_code_with(const KeyCodes& codes, uint8_t modifiers) {
    // The PC gives Alt precedence over Control, and Control over Shift.
    uint8_t code = 0;
    if ((modifiers & (KEY_MOD_ALT | KEY_MOD_META)) != 0) {
        code = codes.alt;
    } else if ((modifiers & KEY_MOD_CONTROL) != 0) {
        code = codes.control;
    } else if ((modifiers & KEY_MOD_SHIFT) != 0) {
        code = codes.shifted;
    }
    return code != 0 ? code : codes.plain;
}

const KeyCodes* key_sequence_codes(uint8_t introducer, uint8_t number, uint8_t final_byte,
                                   uint8_t& modifiers) {
    if (introducer == SEQ_CSI) fold_rxvt_modifier(final_byte, modifiers);
    // "Escape [ 1 ; 5 A": a letter form carries 1 only to reach the modifier.
    if (final_byte != '~' && number == 1) number = 0;
    for (const KeySequence& key : sequences) {
        if (key.introducer == introducer && key.number == number &&
            key.final_byte == final_byte) {
            return &key.codes;
        }
    }
    return nullptr;
}
