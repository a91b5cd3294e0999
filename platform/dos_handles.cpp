/*
 * Keeps the open files in a fixed static table, where a DOS handle is the slot index plus
 * DOS_FIRST_FILE_HANDLE. Lookups by handle go through index_of, so a number out of range or
 * released gives -1 or nullptr.
 */
#include "platform/dos_handles.h"

namespace {

// A zero-initialised table: open marks a slot in use.
struct Slot {
    bool used;
    DosHandle handle;
};

Slot slots[DOS_FILE_HANDLE_COUNT];

int index_of(uint16_t handle) {
    if (handle < DOS_FIRST_FILE_HANDLE) return -1;
    const int index = handle - DOS_FIRST_FILE_HANDLE;
    // With 32 slots, handle 5 is index 0 and 36 is index 31; 37 gives -1. The range test must come
    // first, as it guards the array access.
    return index < DOS_FILE_HANDLE_COUNT && slots[index].used ? index : -1;
}

}  // namespace

bool dos_handle_available() {
    for (const Slot& slot : slots) {
        if (!slot.used) return true;
    }
    return false;
}

int dos_handle_add(int fd) {
    for (int i = 0; i < DOS_FILE_HANDLE_COUNT; ++i) {
        // The lowest free slot is taken, so a released number soon names another file.
        if (slots[i].used) continue;
        slots[i].used = true;
        DosHandle& handle = slots[i].handle;
        handle.fd = fd;
        handle.readable = false;
        handle.writable = false;
        handle.read_only_fallback = false;
        handle.written = false;
        handle.write_fault = false;
        handle.file = -1;
        handle.device = 0;
        handle.inode = 0;
        handle.position = 0;
        // The old block bytes stay in a reused slot; this flag keeps them from being read as the
        // new file's.
        handle.block_valid = false;
        handle.block_count = 0;
        handle.block_start = 0;
        handle.write_end = -1;
        handle.sequence_from = 0;
        handle.length_seen = 0;
        handle.reserved_from = 0;
        handle.reserved_to = 0;
        handle.reserved_beyond = 0;
        handle.reserve_refused = false;
        return DOS_FIRST_FILE_HANDLE + i;
    }
    return -1;
}

int dos_handle_fd(uint16_t handle) {
    const int index = index_of(handle);
    return index < 0 ? -1 : slots[index].handle.fd;
}

DosHandle* dos_handle(uint16_t handle) {
    const int index = index_of(handle);
    return index < 0 ? nullptr : &slots[index].handle;
}

DosHandle* dos_handle_in_slot(int index) {
    return index >= 0 && index < DOS_FILE_HANDLE_COUNT && slots[index].used ? &slots[index].handle
                                                                             : nullptr;
}

void dos_handle_release(uint16_t handle) {
    const int index = index_of(handle);
    // Afterwards dos_handle_fd answers -1, so the descriptor must be fetched before the release.
    if (index >= 0) slots[index].used = false;
}
