// The descriptors of the table of file calls: slots of a fixed table, each
// holding a Windows handle and what the calls need to know of it. The
// console's descriptors (0-2) are never handed out.
#pragma once

#include <cstdint>

#include <windows.h>

#include "platform/win32/win32_paths.h"

constexpr int WIN32_HANDLE_SLOTS = 64;

struct Win32Slot {
    bool used;
    HANDLE handle;
    bool append;     // writes go to the end
    bool directory;  // opened for listing or flushing
    // A directory's listing: the pattern, the search and the entry found
    // but not yet handed out.
    wchar_t pattern[WIN32_PATH_SIZE];
    HANDLE search;
    bool listed_all;
    bool entry_pending;
    DWORD search_error;  // why the listing ended, when not at its end
    WIN32_FIND_DATAW entry;
};

// A free slot at lowest or above for the handle, its descriptor set; null
// (errno EMFILE) when every one is taken, and the handle is closed.
Win32Slot* win32_slot_take(HANDLE handle, int lowest, int* fd);

// The slot of an open descriptor, or null (errno EBADF).
Win32Slot* win32_slot_of(int fd);

// Whether one of the slots holds the file of this identity.
bool win32_slot_holds(uint64_t device, uint64_t inode);

// Closes the slot's handles and frees it.
int win32_slot_release(Win32Slot& slot);
