/*
 * Digits come out of the division lowest first, so they are collected in reverse and then copied
 * out backwards.
 */
#include "runtime/format_convert.h"

namespace {

constexpr char DIGIT_CHARACTERS[] = "0123456789abcdef";

}  // namespace

void unsigned_to_text(uint32_t value, unsigned base, char* area) {
    char reversed[INTEGER_AREA];
    int count = 0;
    do {
        reversed[count++] = DIGIT_CHARACTERS[value % base];
        value /= base;
    } while (value != 0);
    while (count > 0) *area++ = reversed[--count];
    *area = '\0';
}
