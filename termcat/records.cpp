/*
 * Handles names from record files as plain bytes: compares them without case, cuts them out of a
 * record and makes them printable.
 */
#include "termcat/records.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace termcat {

bool same_name_folded(const std::string& a, const std::string& b) {
    const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    // Comparing the sizes first keeps std::equal from running past the end of b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return fold(x) == fold(y); });
}

std::string name_field(const unsigned char* record) {
    const auto* text = reinterpret_cast<const char*>(record + TERMINAL_NAME_OFFSET);
    // The bound lets a name that fills its whole field without a NUL come back complete.
    return std::string(text, strnlen(text, kNameLength));
}

std::string printable(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // As a signed char, 0xE9 would be negative and print as more than two hex digits; this way
        // it becomes \xe9.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            out += hex;
        }
    }
    return out;
}

}  // namespace termcat
