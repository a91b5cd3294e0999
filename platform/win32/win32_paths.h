// Host paths as Windows' wide calls take them.
#pragma once

#include <cstddef>

#include "platform/system/file_calls.h"

// Room for a host path in UTF-16, with the "\*" of a listing and the NUL.
constexpr int WIN32_PATH_SIZE = HOST_PATH_SIZE + 4;

// The path's bytes in the ANSI code page, the one the environment and the
// current directory come in. False, errno set, when it cannot be put.
bool win32_wide_path(const char* path, wchar_t (&wide)[WIN32_PATH_SIZE]);

// A name in UTF-16 as bytes of the ANSI code page, NUL-terminated, in at
// most size bytes: its length, or -1 when it does not fit or has a
// character the code page lacks (no DOS program could name that file).
int win32_narrow_name(const wchar_t* name, char* bytes, size_t size);

// Whether the last part of the path is one of DOS's device names (NUL,
// CON, AUX, PRN, COM1-COM9, LPT1-LPT9, with or without an extension):
// Windows opens the device whatever directory the path names.
bool win32_names_device(const char* path);

// The root of the current drive, as the start of a host path: "C:/." for
// a current directory on C:, the share of a network path; "." when it
// cannot be told.
const char* win32_current_drive_root();
