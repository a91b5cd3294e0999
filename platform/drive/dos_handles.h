// The DOS handle table of the host: DOS handle numbers of open data files
// and what the host keeps for each. 0-4 are the standard devices, so the
// first data file gets handle 5.
#pragma once

#include <cstdint>

#include "platform/drive/dos_read_block.h"
#include "platform/drive/dos_write_run.h"
#include "platform/system/file_calls.h"

constexpr uint16_t DOS_FIRST_FILE_HANDLE = 5;
constexpr int DOS_FILE_HANDLE_COUNT = 32;
constexpr int64_t DOS_FILE_SIZE_LIMIT = HOST_DOS_FILE_SIZE_LIMIT;

// What a handle keeps besides its block.
struct DosHandleState {
    int fd = -1;
    bool readable = false;
    bool writable = false;
    // Opened for reading because the read/write open was refused: a write
    // through it is refused with DOS error 5.
    bool read_only_fallback = false;
    bool written = false;  // since it was opened
    // Bytes gathered for the file could not be put out: every further
    // request through the handle is a write fault.
    bool write_fault = false;
    int file = -1;         // the journal's entry for a writable handle, else -1
    uint64_t device = 0;   // the open file, to find every handle on it
    uint64_t inode = 0;
    int64_t position = 0;  // the file pointer, kept here rather than by the host
    // The file's length as the handle last saw or made it: a hint, never
    // trusted for what the file holds.
    int64_t length_seen = 0;
    DosWriteRun run;  // the gather's own (dos_gather.h)
};

struct DosHandle : DosHandleState {
    DosReadBlock block;  // the blocks' own (dos_blocks.h)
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
// nullptr when that slot is free: for visiting every open handle, in the
// slots below dos_handle_slots_end (one past the highest in use).
DosHandle* dos_handle_in_slot(int index);
int dos_handle_slots_end();
// Forgets the handle (the caller closes the descriptor).
void dos_handle_release(uint16_t handle);
