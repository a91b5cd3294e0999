// The one place where host failures become DOS error codes.
#pragma once

#include <cstdint>

#include "platform/dos_request.h"

// What the failing request was doing; some host errors mean different DOS
// errors for reading, writing or naming a file.
enum class DosActivity : uint8_t {
    NAME,  // open, create, delete: the file named by the request
    PATH,  // looking up a directory of the path
    READ,
    WRITE,
    OTHER,  // close, move pointer
};

constexpr uint8_t DOS_INVALID_FUNCTION = 1;
constexpr uint8_t DOS_FILE_NOT_FOUND = 2;
constexpr uint8_t DOS_PATH_NOT_FOUND = 3;
constexpr uint8_t DOS_TOO_MANY_OPEN_FILES = 4;
constexpr uint8_t DOS_ACCESS_DENIED = 5;
constexpr uint8_t DOS_INVALID_HANDLE = 6;
constexpr uint8_t DOS_OUT_OF_MEMORY = 8;
constexpr uint8_t DOS_INVALID_ACCESS = 12;
constexpr uint8_t DOS_WRITE_FAULT = 29;
constexpr uint8_t DOS_LOCK_VIOLATION = 33;
constexpr uint8_t DOS_GENERAL_FAILURE = 31;

uint8_t dos_error_from_errno(int error, DosActivity activity);

// True for the host errors that mean the disk is full: a write that meets
// one reports the bytes it wrote instead of an error.
bool dos_disk_full(int error);

// A failed request: the code in AX, and as the result.
int dos_fail(DosRequest& request, int code);
// A failed request, from the host's errno.
int dos_fail_errno(DosRequest& request, int error, DosActivity activity);
