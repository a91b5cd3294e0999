/*
 * The class bits of all 128 codes are worked out at compile time, so a lookup is a range check and
 * one array read.
 */
#include "runtime/char_class.h"

namespace {

constexpr uint8_t class_of(int c) {
    uint8_t bits = 0;
    if ((c >= 'A' && c <= 'Z') || c == '_') bits |= CC_UPPER;
    if (c >= 'a' && c <= 'z') bits |= CC_LOWER;
    if (c >= '0' && c <= '9') bits |= CC_DIGIT | CC_HEX;
    if ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')) bits |= CC_HEX;
    if ((c >= 9 && c <= 13) || c == ' ') bits |= CC_SPACE;
    if (c <= 31 || c == 127) bits |= CC_CONTROL;
    // 95 is left out because the underscore already counts as CC_UPPER.
    if ((c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 94) || c == 96 ||
        (c >= 123 && c <= 126))
        bits |= CC_PUNCT;
    if (c == ' ') bits |= CC_BLANK;
    return bits;
}

struct ClassTable {
    uint8_t bits[128];
    constexpr ClassTable() : bits{} {
        for (int c = 0; c < 128; ++c) bits[c] = class_of(c);
    }
};

constexpr ClassTable table;

}  // namespace

uint8_t char_class(int ch) {
    // Keeps negative and high codes from indexing outside the table.
    if (ch < 0 || ch > 127) return 0;
    return table.bits[ch];
}
