// DOS file names to host paths. A name that begins with a backslash is taken
// from the root of the current drive (BREVANDOR_DRIVE, else the current
// directory), any other from the current directory. Each part of the name is
// matched against its host directory regardless of the case of A-Z.
#pragma once

#include <cstdint>

constexpr int DOS_HOST_PATH_SIZE = 1024;

struct DosHostPath {
    char text[DOS_HOST_PATH_SIZE];
};

// Fills path; 0, or the DOS error code when the name can name no file.
uint8_t dos_resolve_name(const char* name, DosHostPath& path);
