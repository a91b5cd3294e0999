#include "platform/dos_names.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

#include "platform/dos_errors.h"

namespace {

constexpr char DRIVE_VARIABLE[] = "BREVANDOR_DRIVE";

// DOS programs also accept the slash as a separator inside a name.
bool is_separator(char ch) { return ch == '\\' || ch == '/'; }

int fold(unsigned char ch) { return (ch >= 'a' && ch <= 'z') ? ch - 'a' + 'A' : ch; }

bool same_ignoring_case(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (fold(static_cast<unsigned char>(*a)) != fold(static_cast<unsigned char>(*b))) return false;
    }
    return *a == *b;
}

// Appends text (length bytes) to the path; false when it does not fit.
bool append(DosHostPath& path, size_t& used, const char* text, size_t length) {
    if (used + length + 1 > sizeof path.text) return false;
    std::memcpy(path.text + used, text, length);
    used += length;
    path.text[used] = '\0';
    return true;
}

// The entry of the directory in path.text[0, parent) that matches the last
// part of the path regardless of case: an exact match wins, otherwise the
// first match in byte order, written over the part (matches have its length).
// Returns 0, or a DOS error when the directory itself is missing.
uint8_t match_last_part(DosHostPath& path, size_t parent, size_t used) {
    struct stat info;
    if (lstat(path.text, &info) == 0 || errno != ENOENT) return 0;  // exact, or not ours to judge

    char* part = path.text + parent + 1;
    path.text[parent] = '\0';
    DIR* directory = opendir(path.text);
    const int open_error = errno;
    path.text[parent] = '/';
    if (directory == nullptr) {
        if (open_error == ENOENT || open_error == ENOTDIR) {
            return dos_error_from_errno(open_error, DosActivity::PATH);
        }
        return 0;  // unreadable directory: the name is used as given
    }
    char best[DOS_HOST_PATH_SIZE] = "";
    while (const dirent* entry = readdir(directory)) {
        if (!same_ignoring_case(entry->d_name, part)) continue;
        if (best[0] == '\0' || std::strcmp(entry->d_name, best) < 0) {
            std::strncpy(best, entry->d_name, sizeof best - 1);
        }
    }
    closedir(directory);
    if (best[0] != '\0') std::memcpy(part, best, used - parent - 1);
    return 0;
}

}  // namespace

uint8_t dos_resolve_name(const char* name, DosHostPath& path) {
    if (name == nullptr) name = "";
    const char* root = ".";
    if (is_separator(*name)) {
        const char* drive = std::getenv(DRIVE_VARIABLE);
        if (drive != nullptr && *drive != '\0') root = drive;
        while (is_separator(*name)) ++name;
    }
    size_t used = 0;
    path.text[0] = '\0';
    if (!append(path, used, root, std::strlen(root))) return DOS_PATH_NOT_FOUND;

    bool named = false;
    while (*name != '\0') {
        const char* end = name;
        while (*end != '\0' && !is_separator(*end)) ++end;
        if (end != name) {
            const size_t parent = used;
            if (!append(path, used, "/", 1) || !append(path, used, name, static_cast<size_t>(end - name))) {
                return DOS_PATH_NOT_FOUND;
            }
            if (const uint8_t error = match_last_part(path, parent, used)) return error;
            named = true;
        }
        name = end;
        while (is_separator(*name)) ++name;
    }
    // A name of nothing but separators names a directory, not a file.
    return named ? 0 : DOS_FILE_NOT_FOUND;
}
