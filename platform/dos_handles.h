// The DOS handle table of the host: DOS handle numbers of open data files
// and the host descriptors behind them. 0-4 are the standard devices, so the
// first data file gets handle 5.
#pragma once

#include <cstdint>

constexpr uint16_t DOS_FIRST_FILE_HANDLE = 5;
constexpr int DOS_FILE_HANDLE_COUNT = 32;

// True when another file can be opened.
bool dos_handle_available();
// Records an open descriptor; its DOS handle, or -1 when the table is full.
int dos_handle_add(int fd);
// The descriptor behind a DOS handle, or -1 when it names no open file.
int dos_handle_fd(uint16_t handle);
// Forgets the handle (the caller closes the descriptor).
void dos_handle_release(uint16_t handle);
