// The block of its file that a handle keeps after reading it (dos_blocks.h
// reads and drops it).
#pragma once

#include <cstdint>

// Bytes of a file that a handle holds after reading them.
constexpr uint16_t DOS_BLOCK_SIZE = 32768;

// count bytes from start (fewer than DOS_BLOCK_SIZE where the file ended).
// The bytes are not cleared, at the start or for a new handle: only the
// first count of a valid block are ever looked at, and a page of them is
// touched only when a read fills it.
struct DosReadBlock {
    bool valid = false;
    uint16_t count = 0;
    int64_t start = 0;
    unsigned char bytes[DOS_BLOCK_SIZE];
};
