/*
 * Parses decimal numbers and handles NUL-terminated texts and raw bytes, with lengths and counts
 * held in 16 bits. text_to_int narrows what text_to_long returns, and text_upper applies
 * char_upper in place. Destination sizes are not checked, so the caller must provide the room.
 */
#include "runtime/text.h"

#include <cstddef>

int32_t text_to_long(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = false;
    // At most one sign is taken: "+-5" stops at the second sign and gives 0.
    if (*text == '-' || *text == '+') {
        negative = *text == '-';
        ++text;
    }
    // Overflow is not detected: the value wraps, so it is kept unsigned.
    uint32_t value = 0;
    while (*text >= '0' && *text <= '9') {
        value = value * 10u + static_cast<uint32_t>(*text - '0');
        ++text;
    }
    // Unsigned negation also covers the lowest value: for "-2147483648", 0 - 0x80000000 is
    // 0x80000000 again, which reads as that number.
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}

// Keeps the low 16 bits, so "40000" gives -25536.
int16_t text_to_int(const char* text) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(text_to_long(text))));
}

uint16_t text_length(const char* text) {
    // Counted in full, so that a text of 64 KB or more cannot wrap the index
    // round to its start; the length itself is a 16-bit count.
    size_t length = 0;
    while (text[length] != '\0') ++length;
    return static_cast<uint16_t>(length);
}

char* text_copy(char* destination, const char* source) {
    char* to = destination;
    while ((*to++ = *source++) != '\0') {
    }
    return destination;
}

// Writes exactly n bytes: a short source is filled up with NULs, while one of n or more characters
// leaves no NUL.
char* text_copy_n(char* destination, const char* source, uint16_t n) {
    uint16_t i = 0;
    for (; i < n && source[i] != '\0'; ++i) destination[i] = source[i];
    for (; i < n; ++i) destination[i] = '\0';
    return destination;
}

int text_compare_n(const char* a, const char* b, uint16_t n) {
    for (uint16_t i = 0; i < n; ++i) {
        // Compared unsigned, so a byte 0x80 sorts above 'z'.
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == '\0') return 0;
    }
    return 0;
}

int char_upper(int ch) { return (ch >= 'a' && ch <= 'z') ? ch - 'a' + 'A' : ch; }

char* text_upper(char* text) {
    for (char* p = text; *p != '\0'; ++p) {
        *p = static_cast<char>(char_upper(static_cast<unsigned char>(*p)));
    }
    return text;
}

void mem_move(const void* source, void* destination, uint16_t count) {
    const auto* from = static_cast<const unsigned char*>(source);
    auto* to = static_cast<unsigned char*>(destination);
    // With the destination above the source, copying starts at the end, so overlapping bytes are
    // read before they are overwritten.
    if (to > from) {
        while (count > 0) {
            --count;
            to[count] = from[count];
        }
    } else {
        for (uint16_t i = 0; i < count; ++i) to[i] = from[i];
    }
}

void mem_fill(void* destination, uint16_t count, int value) {
    auto* to = static_cast<unsigned char*>(destination);
    for (uint16_t i = 0; i < count; ++i) to[i] = static_cast<unsigned char>(value);
}
