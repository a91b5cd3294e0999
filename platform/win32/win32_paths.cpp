/*
 * Converts host paths and file names between the ANSI code page and UTF-16, recognises DOS device
 * names and works out the root of the current drive. Both conversions fail on characters they
 * cannot carry over instead of substituting others. The device test goes by the text of the path
 * alone and opens nothing.
 */
#include "platform/win32/win32_paths.h"

#include <cerrno>
#include <cstring>

#include <windows.h>

namespace {

int fold(char ch) { return (ch >= 'a' && ch <= 'z') ? ch - 'a' + 'A' : ch; }

// The names, and the numbered ones without their digit.
constexpr const char* device_names[] = {"NUL", "CON", "AUX", "PRN", "CONIN$", "CONOUT$"};
constexpr const char* numbered_device_names[] = {"COM", "LPT"};

// Only part is folded, so name must be given in capitals.
bool same_name(const char* part, size_t length, const char* name) {
    if (std::strlen(name) != length) return false;
    for (size_t i = 0; i < length; ++i) {
        if (fold(part[i]) != name[i]) return false;
    }
    return true;
}

char drive_root[WIN32_PATH_SIZE];

constexpr size_t NAME_PART_MAX = 255;

}  // namespace

bool win32_wide_path(const char* path, wchar_t (&wide)[WIN32_PATH_SIZE]) {
    // A part longer than any file system takes is a name too long, as on
    // POSIX; Windows would call it a missing file.
    size_t part = 0;
    // Counts bytes and starts again at each separator: a part of 255 bytes passes, one of 256
    // fails.
    for (const char* at = path; *at != '\0'; ++at) {
        part = (*at == '/' || *at == '\\') ? 0 : part + 1;
        if (part > NAME_PART_MAX) {
            errno = ENAMETOOLONG;
            return false;
        }
    }
    // The limit is HOST_PATH_SIZE, not the array's size, which keeps the extra room free for a
    // listing's pattern.
    const int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path, -1, wide, HOST_PATH_SIZE);
    if (length > 0) return true;
    errno = GetLastError() == ERROR_INSUFFICIENT_BUFFER ? ENAMETOOLONG : ENOENT;
    return false;
}

int win32_narrow_name(const wchar_t* name, char* bytes, size_t size) {
    BOOL lossy = FALSE;
    const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name, -1, bytes,
                                           static_cast<int>(size), nullptr, &lossy);
    // The length includes the NUL, hence the 1 taken off below.
    if (length <= 0 || lossy) return -1;
    return length - 1;
}

// For "C:\dir\com1 .txt" the last part is "com1 .txt"; cut at the dot and trimmed it is "com1",
// four characters ending in 1 to 9, and "com" matches COM. "com10" has five characters and is no
// device.
bool win32_names_device(const char* path) {
    const char* part = path;
    for (const char* at = path; *at != '\0'; ++at) {
        if (*at == '/' || *at == '\\' || *at == ':') part = at + 1;
    }
    // The name before the extension, without the blanks Windows drops.
    size_t length = 0;
    while (part[length] != '\0' && part[length] != '.') ++length;
    while (length > 0 && part[length - 1] == ' ') --length;
    for (const char* name : device_names) {
        if (same_name(part, length, name)) return true;
    }
    if (length != 4 || part[3] < '1' || part[3] > '9') return false;
    for (const char* name : numbered_device_names) {
        if (same_name(part, 3, name)) return true;
    }
    return false;
}

// The answer is kept from the first call, so a later change of the current directory does not
// alter it.
const char* win32_current_drive_root() {
    if (drive_root[0] != '\0') return drive_root;
    char current[WIN32_PATH_SIZE];
    const DWORD length = GetCurrentDirectoryA(sizeof current, current);
    size_t root = 0;
    if (length >= 2 && length < sizeof current && current[1] == ':') {
        root = 2;
    } else if (length >= 2 && length < sizeof current && current[0] == '\\' && current[1] == '\\') {
        // \\server\share: the first two parts after the leading slashes.
        int parts = 0;
        // In "\\srv\data\x" the backslash at 5 ends the server and the one at 10 ends the share,
        // so root is 10 and the result is "\\srv\data/.". Without a further backslash the whole
        // path is the root.
        for (root = 2; root < length && parts < 2; ++root) {
            if (current[root] == '\\' && ++parts == 2) break;
        }
    }
    if (root == 0) {
        std::strcpy(drive_root, ".");
    } else {
        std::memcpy(drive_root, current, root);
        std::strcpy(drive_root + root, "/.");
    }
    return drive_root;
}
