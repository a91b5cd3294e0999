#include "termcat/records.h"

#include <cstdio>
#include <cstring>

namespace termcat {

std::string name_field(const unsigned char* record) {
    const auto* text = reinterpret_cast<const char*>(record + TERMINAL_NAME_OFFSET);
    return std::string(text, strnlen(text, kNameLength));
}

std::string printable(const std::string& text) {
    std::string out;
    for (const char c : text) {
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
