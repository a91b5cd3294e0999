// One-line diagnostics on standard error, "termcat: WHERE: message".
#pragma once

#include <cstddef>
#include <string>

namespace termcat {

void diagnose(const std::string& where, const std::string& message);

// WHERE for a line of a text file: "FILE:LINE".
std::string at_line(const std::string& file, std::size_t line);

}  // namespace termcat
