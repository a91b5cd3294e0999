// The DOS handle table of the host: DOS handle numbers of open data files
// and what the host keeps for each. 0-4 are the standard devices, so the
// first data file gets handle 5.
#pragma once

#include <cstdint>
#include <sys/types.h>

constexpr uint16_t DOS_FIRST_FILE_HANDLE = 5;
constexpr int DOS_FILE_HANDLE_COUNT = 32;
// Bytes of a file that a handle holds after reading them.
constexpr uint16_t DOS_BLOCK_SIZE = 4096;

struct DosHandle {
    int fd;
    bool readable;
    bool writable;
    // Opened for reading because the read/write open was refused: a write
    // through it is refused with DOS error 5.
    bool read_only_fallback;
    bool written;         // since it was opened
    int file;             // the journal's entry for a writable handle, else -1
    dev_t device;         // the open file, to find every handle on it
    ino_t inode;
    int64_t position;     // the file pointer, kept here rather than by the host
    // The last block read through the handle: block_count bytes from
    // block_start (fewer than DOS_BLOCK_SIZE where the file ended).
    bool block_valid;
    uint16_t block_count;
    int64_t block_start;
    unsigned char block[DOS_BLOCK_SIZE];
};

// True when another file can be opened.
bool dos_handle_available();
// Records an open descriptor, all else cleared; its DOS handle, or -1 when
// the table is full.
int dos_handle_add(int fd);
// The descriptor behind a DOS handle, or -1 when it names no open file.
int dos_handle_fd(uint16_t handle);
// The record of an open handle, or nullptr.
DosHandle* dos_handle(uint16_t handle);
// The record in table slot index (0 to DOS_FILE_HANDLE_COUNT - 1), or
// nullptr when that slot is free: for visiting every open handle.
DosHandle* dos_handle_in_slot(int index);
// Forgets the handle (the caller closes the descriptor).
void dos_handle_release(uint16_t handle);
