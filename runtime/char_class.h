// Character classes of the codes 0-127; codes 128-255 belong to no class.
#pragma once

#include <cstdint>

enum : uint8_t {
    CC_UPPER = 0x01,    // A-Z and the underscore
    CC_LOWER = 0x02,
    CC_DIGIT = 0x04,
    CC_HEX = 0x08,
    CC_SPACE = 0x10,    // 9-13 and 32
    CC_CONTROL = 0x20,  // 0-31 and 127
    CC_PUNCT = 0x40,
    CC_BLANK = 0x80,    // 32 only
    CC_PRINTABLE = CC_BLANK | CC_PUNCT | CC_DIGIT | CC_LOWER | CC_UPPER,
};

// The class bits of one byte value.
uint8_t char_class(int ch);
