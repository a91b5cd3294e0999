/*
 * Turns a DOS name into a host path held in one DosHostPath buffer. dos_resolve_directory starts
 * from the drive root or "." and appends the name part by part; before each further part it has
 * dos_match_last_part put the previous one into its host spelling. The final part stays as typed,
 * and the same path can then go to dos_match_last_part, which relies on path.last. That tries the
 * exact name first and lists the directory only when there is no such entry.
 */
#include "platform/drive/dos_names.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/drive/dos_errors.h"
#include "platform/system/file_calls.h"
#include "platform/system/file_steps.h"

namespace {

constexpr char DRIVE_VARIABLE[] = "BREVANDOR_DRIVE";

// DOS programs also accept the slash as a separator inside a name.
bool is_separator(char ch) { return ch == '\\' || ch == '/'; }

int fold(unsigned char ch) { return (ch >= 'a' && ch <= 'z') ? ch - 'a' + 'A' : ch; }

bool same_ignoring_case(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (fold(static_cast<unsigned char>(*a)) != fold(static_cast<unsigned char>(*b))) return false;
    }
    // Equal only when both ended together: "AB" against "ABC" stops at '\0' against 'C'.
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

struct Search {
    const char* part;
    char best[DOS_HOST_PATH_SIZE];
};

bool consider(const char* name, void* context) {
    auto& search = *static_cast<Search*>(context);
    if (same_ignoring_case(name, search.part) &&
        (search.best[0] == '\0' || std::strcmp(name, search.best) < 0)) {
        // A match is as long as the part, which fitted in a buffer of this size behind a '/', so
        // its terminator is copied too.
        std::strncpy(search.best, name, sizeof search.best - 1);
    }
    return true;
}

}  // namespace

uint8_t dos_match_last_part(DosHostPath& path, DosEntry& entry) {
    entry.exists = host_file_calls.lstat(path.text, &entry.info) == 0;
    if (entry.exists) return 0;
    if (errno != ENOENT) return dos_error_from_errno(errno, DosActivity::NAME);

    // The '/' before the part becomes a terminator during the listing: in "./DATA/a.txt" last is
    // 7, and cutting at 6 leaves "./DATA" while search.part still points at "a.txt".
    const uint16_t parent = static_cast<uint16_t>(path.last - 1);
    Search search;
    search.part = path.text + path.last;
    search.best[0] = '\0';
    path.text[parent] = '\0';
    const int error = file_list_directory(path.text, consider, &search);
    path.text[parent] = '/';
    if (error == ENOENT || error == ENOTDIR) return dos_error_from_errno(error, DosActivity::PATH);
    // A directory that may be searched but not read: the name is used as given.
    if (error == EACCES || error == EPERM) return 0;
    if (error != 0) return dos_error_from_errno(error, DosActivity::PATH);
    if (search.best[0] == '\0') return 0;

    // Folding keeps the length, so the terminator already in place still fits.
    std::memcpy(path.text + path.last, search.best, std::strlen(search.best));
    entry.exists = host_file_calls.lstat(path.text, &entry.info) == 0;
    if (!entry.exists && errno != ENOENT) return dos_error_from_errno(errno, DosActivity::NAME);
    return 0;
}

const char* dos_drive_root() {
    const char* drive = std::getenv(DRIVE_VARIABLE);
    return drive != nullptr && *drive != '\0' ? drive : host_file_calls.drive_root();
}

uint8_t dos_resolve_directory(const char* name, DosHostPath& path) {
    if (name == nullptr) name = "";
    const char* root = ".";
    if (is_separator(*name)) {
        root = dos_drive_root();
        while (is_separator(*name)) ++name;
    }
    size_t used = 0;
    path.text[0] = '\0';
    path.last = 0;
    if (!append(path, used, root, std::strlen(root))) return DOS_PATH_NOT_FOUND;

    bool named = false;
    while (*name != '\0') {
        const char* end = name;
        while (*end != '\0' && !is_separator(*end)) ++end;
        if (end != name) {
            // The part before this one is a directory on the way.
            if (named) {
                DosEntry directory;
                // A missing directory passes here with its name as typed; the next match, listing
                // inside it, then returns DOS_PATH_NOT_FOUND.
                if (const uint8_t error = dos_match_last_part(path, directory)) return error;
            }
            if (!append(path, used, "/", 1)) return DOS_PATH_NOT_FOUND;
            path.last = static_cast<uint16_t>(used);
            if (!append(path, used, name, static_cast<size_t>(end - name))) return DOS_PATH_NOT_FOUND;
            named = true;
        }
        // Trailing separators vanish here: "DATA\" leaves DATA as the last part.
        name = end;
        while (is_separator(*name)) ++name;
    }
    // A name of nothing but separators names a directory, not a file.
    return named ? 0 : DOS_FILE_NOT_FOUND;
}
