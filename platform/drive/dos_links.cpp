#include "platform/drive/dos_links.h"

#include <cstring>

#include "platform/drive/dos_names.h"
#include "platform/system/file_calls.h"

namespace {

// Links followed in a row, as a system follows them at most.
constexpr int LINK_HOPS = 16;
// Directories climbed from the file's towards the top.
constexpr int CLIMB_LEVELS = 64;

bool same_file(const HostFileInfo& a, const HostFileInfo& b) { return a.device == b.device && a.inode == b.inode; }

// The directory part of path, or "." when it has none, into out.
bool directory_of(const char* path, char (&out)[HOST_PATH_SIZE]) {
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        std::strcpy(out, ".");
        return true;
    }
    const size_t length = slash == path ? 1 : static_cast<size_t>(slash - path);
    if (length + 1 > sizeof out) return false;
    std::memcpy(out, path, length);
    out[length] = '\0';
    return true;
}

// The path of the file the last of the links from path names (not
// followed further), into out.
bool last_link_target(const char* path, char (&out)[HOST_PATH_SIZE]) {
    std::strcpy(out, path);
    for (int hop = 0; hop < LINK_HOPS; ++hop) {
        HostFileInfo info;
        if (host_file_calls.lstat(out, &info) != 0) return false;
        if (info.type != HostFileType::LINK) return true;
        char text[HOST_PATH_SIZE];
        if (host_file_calls.read_link(out, text, sizeof text) <= 0) return false;
        if (text[0] == '/') {
            std::strcpy(out, text);
            continue;
        }
        char directory[HOST_PATH_SIZE];
        if (!directory_of(out, directory)) return false;
        const size_t length = std::strlen(directory);
        if (length + 1 + std::strlen(text) + 1 > sizeof out) return false;
        std::memcpy(out, directory, length);
        out[length] = '/';
        std::strcpy(out + length + 1, text);
    }
    return false;
}

}  // namespace

bool dos_link_leads_inside(const char* path) {
    HostFileInfo root;
    HostFileInfo current;
    const bool have_root = host_file_calls.stat(dos_drive_root(), &root) == 0;
    const bool have_current = host_file_calls.stat(".", &current) == 0;
    char target[HOST_PATH_SIZE];
    char directory[HOST_PATH_SIZE];
    if (!last_link_target(path, target) || !directory_of(target, directory)) return false;
    HostFileInfo below{};
    for (int level = 0; level < CLIMB_LEVELS; ++level) {
        HostFileInfo here;
        if (host_file_calls.stat(directory, &here) != 0) return false;
        if ((have_root && same_file(here, root)) || (have_current && same_file(here, current))) return true;
        // The top: its parent is itself.
        if (level > 0 && same_file(here, below)) return false;
        below = here;
        const size_t length = std::strlen(directory);
        if (length + 4 > sizeof directory) return false;
        std::memcpy(directory + length, "/..", 4);
    }
    return false;
}
