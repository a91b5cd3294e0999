// Reading a record file and finding a name in the current directory, on
// Windows: standard input in binary mode, files with the standard library.
#include "termcat/records.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <io.h>

#include "termcat/diagnostics.h"

namespace termcat {

namespace {

// Reads the stream up to its end, or one byte past the limit.
bool read_stream(std::FILE* stream, std::vector<unsigned char>& bytes) {
    unsigned char piece[65536];
    // An input of exactly kLargestFile bytes gets one more pass, which finds its end. A longer one
    // stops the loop once the size passes the limit, with the rest unread, and the caller tells it
    // by that size.
    while (bytes.size() <= kLargestFile) {
        const std::size_t n = std::fread(piece, 1, sizeof piece, stream);
        bytes.insert(bytes.end(), piece, piece + n);
        // fread comes back short only at the end or on an error, and ferror tells the two apart.
        if (n < sizeof piece) return std::ferror(stream) == 0;
    }
    return true;
}

}  // namespace

bool load_record_file(const std::string& path, RecordFile& file) {
    const bool standard_input = path == "-";
    file.name = standard_input ? "standard input" : path;
    file.bytes.clear();
    std::error_code error;
    // With an error code passed, a path that cannot be examined counts as no directory, and fopen
    // is left to report the cause.
    if (!standard_input && std::filesystem::is_directory(path, error)) {
        diagnose(file.name, "a directory, not a record file");
        return false;
    }
    std::FILE* stream = standard_input ? stdin : std::fopen(path.c_str(), "rb");
    if (stream == nullptr) {
        diagnose(file.name, std::strerror(errno));
        return false;
    }
    // Text mode would turn \r\n into \n and take a 0x1A byte for the end of the input.
    if (standard_input) _setmode(_fileno(stdin), _O_BINARY);
    const bool loaded = read_stream(stream, file.bytes);
    // Saved before fclose, which may change errno.
    const int read_error = errno;
    if (!standard_input) std::fclose(stream);
    if (!loaded) {
        diagnose(file.name, std::strerror(read_error));
        return false;
    }
    if (file.bytes.size() > kLargestFile) {
        diagnose(file.name, "too large for a record file");
        return false;
    }
    return true;
}

std::string find_in_current_directory(const std::string& name) {
    std::error_code error;
    if (std::filesystem::exists(name, error)) return name;
    std::string best;
    for (const auto& entry : std::filesystem::directory_iterator(".", error)) {
        const std::string candidate = entry.path().filename().string();
        // Directory order is unspecified, so the smallest match is kept to make the result the
        // same each time: "A.DAT" wins over "a.dat", since 'A' is 0x41 and 'a' is 0x61. If the
        // directory cannot be opened, the loop has no entries and name comes back unchanged.
        if (same_name_folded(candidate, name) && (best.empty() || candidate < best)) best = candidate;
    }
    return best.empty() ? name : best;
}

}  // namespace termcat
