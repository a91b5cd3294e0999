// The text of a diagnostic line, put together the same way on every system.
#pragma once

#include <cstddef>

constexpr size_t DIAGNOSTIC_LINE_SIZE = 1400;

// "PROGRAM: SUBJECT: MESSAGE\n" into line, cut to fit; its length.
size_t diagnostic_line(char (&line)[DIAGNOSTIC_LINE_SIZE], const char* program, const char* subject,
                       const char* message);
