// Writing a file whole or not at all, the way careful tools replace a file.
#pragma once

#include <string>
#include <vector>

namespace termcat {

// Writes the bytes to path: "-" is standard output. Otherwise the bytes go
// to a new file beside the target, are committed to the disk and renamed
// over it, so that the target holds either what it held before or all the
// new bytes, and the directory is committed after. A symbolic link is
// followed and the file it names replaced in its own directory. Refused,
// with nothing written: a target that is not a regular file, one without
// write bits (read-only, also for root), one the user may not write, one
// with more than one hard link, and a link that leads nowhere. The new
// file keeps the old one's mode, and its owner and group where the user
// may give them. On failure prints a diagnostic, leaves nothing behind and
// returns false.
bool write_file_whole(const std::string& path, const std::vector<unsigned char>& bytes);

}  // namespace termcat
