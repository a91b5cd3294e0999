// The key table of the operator's terminal type ($TERM), from its compiled
// terminfo entry: every key capability, those with a PC meaning as their PC
// key and the others to be swallowed whole.
#pragma once

#include <cstdint>

#include "platform/keys/key_table.h"
#include "platform/keys/terminfo_reader.h"

// What a capability's key is on the PC.
enum class PcKeyKind : uint8_t {
    FUNCTION,           // Fn, value n (1-12)
    NUMBERED_FUNCTION,  // kfn from kf13 on, value n: a modified F-key, by the
                        // entry's numbering (terminal_keys.cpp)
    SCAN_CODE,          // value: the scan code after a code 0
    KEY_CODE,           // value: a code of its own (Backspace, the keypad)
    NONE,               // no PC key: its string is swallowed whole
};

// Every key capability that is read, in the order in which they claim a
// string that an entry gives to more than one key: the PC's function keys,
// Backspace (an old terminal's ^H is its Backspace before its Left), cursor
// and editing keys, the keypad, the further function keys and shifted keys,
// and last the keys that have no PC meaning. Each row:
// its name in the enumeration, its name in terminfo, its place among the
// string capabilities of a compiled entry, and its key on the PC.
#define TERMINAL_KEY_CAPABILITY_ROWS(X) \
    X(KF1, "kf1", 66, FUNCTION, 1) \
    X(KF2, "kf2", 68, FUNCTION, 2) \
    X(KF3, "kf3", 69, FUNCTION, 3) \
    X(KF4, "kf4", 70, FUNCTION, 4) \
    X(KF5, "kf5", 71, FUNCTION, 5) \
    X(KF6, "kf6", 72, FUNCTION, 6) \
    X(KF7, "kf7", 73, FUNCTION, 7) \
    X(KF8, "kf8", 74, FUNCTION, 8) \
    X(KF9, "kf9", 75, FUNCTION, 9) \
    X(KF10, "kf10", 67, FUNCTION, 10) \
    X(KF11, "kf11", 216, FUNCTION, 11) \
    X(KF12, "kf12", 217, FUNCTION, 12) \
    X(KF13, "kf13", 218, NUMBERED_FUNCTION, 13) \
    X(KF14, "kf14", 219, NUMBERED_FUNCTION, 14) \
    X(KF15, "kf15", 220, NUMBERED_FUNCTION, 15) \
    X(KF16, "kf16", 221, NUMBERED_FUNCTION, 16) \
    X(KF17, "kf17", 222, NUMBERED_FUNCTION, 17) \
    X(KF18, "kf18", 223, NUMBERED_FUNCTION, 18) \
    X(KF19, "kf19", 224, NUMBERED_FUNCTION, 19) \
    X(KF20, "kf20", 225, NUMBERED_FUNCTION, 20) \
    X(KBS, "kbs", 55, KEY_CODE, 8) \
    X(KCUU1, "kcuu1", 87, SCAN_CODE, SC_UP) \
    X(KCUD1, "kcud1", 61, SCAN_CODE, SC_DOWN) \
    X(KCUB1, "kcub1", 79, SCAN_CODE, SC_LEFT) \
    X(KCUF1, "kcuf1", 83, SCAN_CODE, SC_RIGHT) \
    X(KHOME, "khome", 76, SCAN_CODE, SC_HOME) \
    X(KEND, "kend", 164, SCAN_CODE, SC_END) \
    X(KPP, "kpp", 82, SCAN_CODE, SC_PAGE_UP) \
    X(KNP, "knp", 81, SCAN_CODE, SC_PAGE_DOWN) \
    X(KICH1, "kich1", 77, SCAN_CODE, SC_INSERT) \
    X(KDCH1, "kdch1", 59, SCAN_CODE, SC_DELETE) \
    X(KA1, "ka1", 139, KEY_CODE, '7') \
    X(KA3, "ka3", 140, KEY_CODE, '9') \
    X(KB2, "kb2", 141, KEY_CODE, '5') \
    X(KC1, "kc1", 142, KEY_CODE, '1') \
    X(KC3, "kc3", 143, KEY_CODE, '3') \
    X(KENT, "kent", 165, KEY_CODE, 13) \
    X(KF21, "kf21", 226, NUMBERED_FUNCTION, 21) \
    X(KF22, "kf22", 227, NUMBERED_FUNCTION, 22) \
    X(KF23, "kf23", 228, NUMBERED_FUNCTION, 23) \
    X(KF24, "kf24", 229, NUMBERED_FUNCTION, 24) \
    X(KF25, "kf25", 230, NUMBERED_FUNCTION, 25) \
    X(KF26, "kf26", 231, NUMBERED_FUNCTION, 26) \
    X(KF27, "kf27", 232, NUMBERED_FUNCTION, 27) \
    X(KF28, "kf28", 233, NUMBERED_FUNCTION, 28) \
    X(KF29, "kf29", 234, NUMBERED_FUNCTION, 29) \
    X(KF30, "kf30", 235, NUMBERED_FUNCTION, 30) \
    X(KF31, "kf31", 236, NUMBERED_FUNCTION, 31) \
    X(KF32, "kf32", 237, NUMBERED_FUNCTION, 32) \
    X(KF33, "kf33", 238, NUMBERED_FUNCTION, 33) \
    X(KF34, "kf34", 239, NUMBERED_FUNCTION, 34) \
    X(KF35, "kf35", 240, NUMBERED_FUNCTION, 35) \
    X(KF36, "kf36", 241, NUMBERED_FUNCTION, 36) \
    X(KF37, "kf37", 242, NUMBERED_FUNCTION, 37) \
    X(KF38, "kf38", 243, NUMBERED_FUNCTION, 38) \
    X(KF39, "kf39", 244, NUMBERED_FUNCTION, 39) \
    X(KF40, "kf40", 245, NUMBERED_FUNCTION, 40) \
    X(KF41, "kf41", 246, NUMBERED_FUNCTION, 41) \
    X(KF42, "kf42", 247, NUMBERED_FUNCTION, 42) \
    X(KF43, "kf43", 248, NUMBERED_FUNCTION, 43) \
    X(KF44, "kf44", 249, NUMBERED_FUNCTION, 44) \
    X(KF45, "kf45", 250, NUMBERED_FUNCTION, 45) \
    X(KF46, "kf46", 251, NUMBERED_FUNCTION, 46) \
    X(KF47, "kf47", 252, NUMBERED_FUNCTION, 47) \
    X(KF48, "kf48", 253, NUMBERED_FUNCTION, 48) \
    X(KF49, "kf49", 254, NUMBERED_FUNCTION, 49) \
    X(KF50, "kf50", 255, NUMBERED_FUNCTION, 50) \
    X(KF51, "kf51", 256, NUMBERED_FUNCTION, 51) \
    X(KF52, "kf52", 257, NUMBERED_FUNCTION, 52) \
    X(KF53, "kf53", 258, NUMBERED_FUNCTION, 53) \
    X(KF54, "kf54", 259, NUMBERED_FUNCTION, 54) \
    X(KF55, "kf55", 260, NUMBERED_FUNCTION, 55) \
    X(KF56, "kf56", 261, NUMBERED_FUNCTION, 56) \
    X(KF57, "kf57", 262, NUMBERED_FUNCTION, 57) \
    X(KF58, "kf58", 263, NUMBERED_FUNCTION, 58) \
    X(KF59, "kf59", 264, NUMBERED_FUNCTION, 59) \
    X(KF60, "kf60", 265, NUMBERED_FUNCTION, 60) \
    X(KF61, "kf61", 266, NUMBERED_FUNCTION, 61) \
    X(KF62, "kf62", 267, NUMBERED_FUNCTION, 62) \
    X(KF63, "kf63", 268, NUMBERED_FUNCTION, 63) \
    X(KF0, "kf0", 65, FUNCTION, 10) \
    X(KCBT, "kcbt", 148, SCAN_CODE, SC_BACK_TAB) \
    X(KSLEFT, "kLFT", 201, SCAN_CODE, SC_LEFT) \
    X(KSRIGHT, "kRIT", 210, SCAN_CODE, SC_RIGHT) \
    X(KSHOME, "kHOM", 199, SCAN_CODE, SC_HOME) \
    X(KSEND, "kEND", 194, SCAN_CODE, SC_END) \
    X(KSIC, "kIC", 200, SCAN_CODE, SC_INSERT) \
    X(KSDC, "kDC", 191, SCAN_CODE, SC_DELETE) \
    X(KSPREVIOUS, "kPRV", 206, SCAN_CODE, SC_PAGE_UP) \
    X(KSNEXT, "kNXT", 204, SCAN_CODE, SC_PAGE_DOWN) \
    X(KCATAB, "ktbc", 56, NONE, 0) \
    X(KCLEAR, "kclr", 57, NONE, 0) \
    X(KCTAB, "kctab", 58, NONE, 0) \
    X(KDL, "kdl1", 60, NONE, 0) \
    X(KEIC, "krmir", 62, NONE, 0) \
    X(KEOL, "kel", 63, NONE, 0) \
    X(KEOS, "ked", 64, NONE, 0) \
    X(KIL, "kil1", 78, NONE, 0) \
    X(KLL, "kll", 80, NONE, 0) \
    X(KSF, "kind", 84, NONE, 0) \
    X(KSR, "kri", 85, NONE, 0) \
    X(KSTAB, "khts", 86, NONE, 0) \
    X(KBEG, "kbeg", 158, NONE, 0) \
    X(KCANCEL, "kcan", 159, NONE, 0) \
    X(KCLOSE, "kclo", 160, NONE, 0) \
    X(KCOMMAND, "kcmd", 161, NONE, 0) \
    X(KCOPY, "kcpy", 162, NONE, 0) \
    X(KCREATE, "kcrt", 163, NONE, 0) \
    X(KEXIT, "kext", 166, NONE, 0) \
    X(KFIND, "kfnd", 167, NONE, 0) \
    X(KHELP, "khlp", 168, NONE, 0) \
    X(KMARK, "kmrk", 169, NONE, 0) \
    X(KMESSAGE, "kmsg", 170, NONE, 0) \
    X(KMOVE, "kmov", 171, NONE, 0) \
    X(KNEXT, "knxt", 172, NONE, 0) \
    X(KOPEN, "kopn", 173, NONE, 0) \
    X(KOPTIONS, "kopt", 174, NONE, 0) \
    X(KPREVIOUS, "kprv", 175, NONE, 0) \
    X(KPRINT, "kprt", 176, NONE, 0) \
    X(KREDO, "krdo", 177, NONE, 0) \
    X(KREFERENCE, "kref", 178, NONE, 0) \
    X(KREFRESH, "krfr", 179, NONE, 0) \
    X(KREPLACE, "krpl", 180, NONE, 0) \
    X(KRESTART, "krst", 181, NONE, 0) \
    X(KRESUME, "kres", 182, NONE, 0) \
    X(KSAVE, "ksav", 183, NONE, 0) \
    X(KSUSPEND, "kspd", 184, NONE, 0) \
    X(KUNDO, "kund", 185, NONE, 0) \
    X(KSBEG, "kBEG", 186, NONE, 0) \
    X(KSCANCEL, "kCAN", 187, NONE, 0) \
    X(KSCOMMAND, "kCMD", 188, NONE, 0) \
    X(KSCOPY, "kCPY", 189, NONE, 0) \
    X(KSCREATE, "kCRT", 190, NONE, 0) \
    X(KSDL, "kDL", 192, NONE, 0) \
    X(KSELECT, "kslt", 193, NONE, 0) \
    X(KSEOL, "kEOL", 195, NONE, 0) \
    X(KSEXIT, "kEXT", 196, NONE, 0) \
    X(KSFIND, "kFND", 197, NONE, 0) \
    X(KSHELP, "kHLP", 198, NONE, 0) \
    X(KSMESSAGE, "kMSG", 202, NONE, 0) \
    X(KSMOVE, "kMOV", 203, NONE, 0) \
    X(KSOPTIONS, "kOPT", 205, NONE, 0) \
    X(KSPRINT, "kPRT", 207, NONE, 0) \
    X(KSREDO, "kRDO", 208, NONE, 0) \
    X(KSREPLACE, "kRPL", 209, NONE, 0) \
    X(KSRSUME, "kRES", 211, NONE, 0) \
    X(KSSAVE, "kSAV", 212, NONE, 0) \
    X(KSSUSPEND, "kSPD", 213, NONE, 0) \
    X(KSUNDO, "kUND", 214, NONE, 0)

enum TerminalKeyCapability {
#define TERMINAL_KEY_ENUM(name, capname, number, kind, value) CAP_##name,
    TERMINAL_KEY_CAPABILITY_ROWS(TERMINAL_KEY_ENUM)
#undef TERMINAL_KEY_ENUM
    TERMINAL_KEY_CAPABILITIES
};

struct TerminalKeyCapabilityRow {
    const char* name;
    uint16_t number;
    PcKeyKind kind;
    uint8_t value;
};

// The rows, in the order of the enumeration.
extern const TerminalKeyCapabilityRow terminal_key_capabilities[TERMINAL_KEY_CAPABILITIES];

// Builds the table from the strings of the capabilities above (absent
// ones have length 0), for a terminal whose erase character is erase_char
// (-1: none).
void terminal_keys_from_strings(const TerminfoString (&strings)[TERMINAL_KEY_CAPABILITIES],
                                int erase_char, KeyTable& table);

// Reads the entry of the terminal type name from the places and builds its
// table. False, with an empty table, when there is no usable entry.
bool terminal_keys_load(const char* name, const TerminfoPlaces& places, int erase_char, KeyTable& table);

// The keypad mode's strings of the entry that terminal_keys_load read last
// (smkx, which makes the keys send the strings of the entry, and rmkx);
// length 0 where it has none. False when no entry was read.
bool terminal_keys_keypad(TerminfoString& transmit, TerminfoString& local);
