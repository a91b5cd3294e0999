// Number-to-text conversions of the formatting engine. Each writes a
// NUL-terminated text into an area supplied by the caller.
#pragma once

#include <cstdint>

// The floating conversions build their text in an area of this many
// characters (plus the NUL); longer texts are cut, never overflowed.
constexpr int FLOATING_AREA = 200;

// Enough for a sign and the 11 octal digits of a 32-bit value, plus the NUL.
constexpr int INTEGER_AREA = 16;

// Digits of value in base 8, 10 or 16, most significant first, lower-case
// hexadecimal; zero gives one digit 0. area holds INTEGER_AREA characters.
void unsigned_to_text(uint32_t value, unsigned base, char* area);

// value in the form 'e', 'f' or 'g' with precision >= 0 (digits for e and
// f, significant digits for g). area holds FLOATING_AREA + 1 characters.
void floating_to_text(double value, char form, int precision, char* area);
