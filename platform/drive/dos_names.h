// DOS file names to host paths. A name that begins with a backslash is taken
// from the root of the current drive (BREVANDOR_DRIVE, else the current
// directory), any other from the current directory. Each part of the name is
// matched against its host directory regardless of the case of A-Z.
#pragma once

#include <cstdint>

#include "platform/system/file_calls.h"

constexpr int DOS_HOST_PATH_SIZE = HOST_PATH_SIZE;

struct DosHostPath {
    char text[DOS_HOST_PATH_SIZE];
    uint16_t last;  // offset of the last part in text, just past its '/'
};

// The host entry that the last part of a name found.
struct DosEntry {
    bool exists;
    HostFileInfo info;  // its lstat, when it exists
};

// Fills path with the host path of the name: the directories on the way
// matched to their host entries, the last part as given. 0, or the DOS error
// code when the name can name no file.
uint8_t dos_resolve_directory(const char* name, DosHostPath& path);

// The host directory of the current drive's root.
const char* dos_drive_root();

// Matches the last part of path against the entries of its directory: an
// exact match wins, otherwise the first match in byte order is written over
// the part (matches have its length). entry tells what was found. 0, or the
// DOS error code when the directory is missing or cannot be read.
uint8_t dos_match_last_part(DosHostPath& path, DosEntry& entry);
