// The properties that a fuzz target checks on every input. A property that
// does not hold is printed and the run aborted, which libFuzzer records as a
// crash and keeps the input that caused it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

[[noreturn]] inline void fuzz_property_failed(const char* file, int line, const char* property,
                                              const std::string& detail) {
    std::fprintf(stderr, "\n%s:%d: property failed: %s\n", file, line, property);
    if (!detail.empty()) std::fprintf(stderr, "  %s\n", detail.c_str());
    std::abort();
}

// FUZZ_CHECK(condition, detail): detail (a std::string expression) is only
// worked out when the condition fails.
#define FUZZ_CHECK(condition, detail)                                               \
    do {                                                                            \
        if (!(condition)) fuzz_property_failed(__FILE__, __LINE__, #condition, detail); \
    } while (0)

// Bytes as a readable C-like literal, for the failure details.
inline std::string fuzz_quote(const std::string& bytes) {
    std::string text = "\"";
    for (unsigned char c : bytes) {
        if (c == '\\' || c == '"') {
            text += '\\';
            text += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            text += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            text += escaped;
        }
    }
    return text + "\"";
}
