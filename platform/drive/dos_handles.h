// The DOS handle table of the host: DOS handle numbers of open data files
// and what the host keeps for each. 0-4 are the standard devices, so the
// first data file gets handle 5.
#pragma once

#include <cstdint>

constexpr uint16_t DOS_FIRST_FILE_HANDLE = 5;
constexpr int DOS_FILE_HANDLE_COUNT = 32;
// Bytes of a file that a handle holds after reading them.
constexpr uint16_t DOS_BLOCK_SIZE = 4096;

struct DosHandle {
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
    uint64_t device = 0;      // the open file, to find every handle on it
    uint64_t inode = 0;
    int64_t position = 0;  // the file pointer, kept here rather than by the host
    // The last block read through the handle: block_count bytes from
    // block_start (fewer than DOS_BLOCK_SIZE where the file ended).
    bool block_valid = false;
    uint16_t block_count = 0;
    int64_t block_start = 0;
    unsigned char block[DOS_BLOCK_SIZE] = {};
    // Where the last write through the handle ended (-1: none yet), and
    // where the writes that followed one another up to it began.
    int64_t write_end = -1;
    int64_t sequence_from = 0;
    // The file's length as the handle last saw or made it: a hint, never
    // trusted for what the file holds.
    int64_t length_seen = 0;
    // Space reserved for the file through the handle: [reserved_from,
    // reserved_to) is allocated, so that bytes gathered there cannot meet a
    // full disk. reserved_beyond: the furthest end of a reservation that
    // went past the file's end (0: none), given back at the close.
    // reserve_refused: the host would not reserve; writes go straight.
    int64_t reserved_from = 0;
    int64_t reserved_to = 0;
    int64_t reserved_beyond = 0;
    bool reserve_refused = false;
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
