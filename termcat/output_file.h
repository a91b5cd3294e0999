// Writing a file whole or not at all.
#pragma once

#include <string>
#include <vector>

namespace termcat {

// Writes the bytes to a new file beside path, commits it to the disk and
// then renames it over path, so that path holds either what it held before
// or all the new bytes. On failure prints a diagnostic, leaves nothing
// behind and returns false.
bool write_file_whole(const std::string& path, const std::vector<unsigned char>& bytes);

}  // namespace termcat
