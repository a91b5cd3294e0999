/*
 * Prints diagnostics to standard error, one line each, and joins file and line number into their
 * WHERE part.
 */
#include "termcat/diagnostics.h"

#include <cstdio>

namespace termcat {

void diagnose(const std::string& where, const std::string& message) {
    std::fprintf(stderr, "termcat: %s: %s\n", where.c_str(), message.c_str());
}

std::string at_line(const std::string& file, std::size_t line) {
    return file + ":" + std::to_string(line);
}

}  // namespace termcat
