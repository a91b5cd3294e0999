/*
 * Parses the delay digit by digit, so a sign, space or unit anywhere discards the whole value.
 */
#include "platform/keys/escape_delay.h"

#include <cstdlib>

#include "platform/keys/key_translator.h"

int escape_delay_from(const char* escape_delay) {
    constexpr int LONGEST_MS = 10000;
    if (escape_delay == nullptr || escape_delay[0] == '\0') return KEY_SEQUENCE_GAP_MS;
    int ms = 0;
    for (const char* c = escape_delay; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return KEY_SEQUENCE_GAP_MS;
        ms = ms * 10 + (*c - '0');
        // Checked after every digit, so ms peaks at 100009 and cannot overflow.
        if (ms > LONGEST_MS) return KEY_SEQUENCE_GAP_MS;
    }
    return ms;
}

int escape_delay_ms() { return escape_delay_from(std::getenv("ESCDELAY")); }
