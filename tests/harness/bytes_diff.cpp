/*
 * Finds where two byte strings part and describes the place for a failed test. bytes_diff shows up
 * to 24 bytes of each string before and after the first difference, and same_bytes puts that
 * account into a gtest result. Equal strings give an empty account.
 */
#include <cstdio>
#include <sstream>

#include "harness/process_runner.h"

namespace {

constexpr size_t CONTEXT = 24;

// Printable ASCII as it is; everything else (and the backslash) escaped.
std::string readable(const std::string& bytes, size_t from, size_t to) {
    std::string text;
    // The upper bound may lie past the end of the string, so callers need not cut it.
    for (size_t i = from; i < to && i < bytes.size(); ++i) {
        // Without the cast a byte such as 0xFF could be negative and print as FFFFFFFF.
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 32 && c < 127 && c != '\\') {
            text += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            text += hex;
        }
    }
    return text;
}

}  // namespace

std::string bytes_diff(const std::string& expected, const std::string& actual) {
    size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
    // A string that is just the beginning of the other still differs, at the shorter one's length.
    if (at == expected.size() && at == actual.size()) return "";
    // The sizes are unsigned, so at 10 the start is 0 and not a wrapped 10 - 24; at 30 it is 6.
    const size_t from = at > CONTEXT ? at - CONTEXT : 0;
    std::ostringstream out;
    out << "first difference at byte " << at << " (expected " << expected.size()
        << " bytes, actual " << actual.size() << ")\n"
        << "  expected: ..." << readable(expected, from, at) << " | "
        << readable(expected, at, at + CONTEXT) << "\n"
        << "  actual:   ..." << readable(actual, from, at) << " | "
        << readable(actual, at, at + CONTEXT);
    return out.str();
}

::testing::AssertionResult same_bytes(const std::string& expected, const std::string& actual) {
    if (expected == actual) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << bytes_diff(expected, actual);
}
