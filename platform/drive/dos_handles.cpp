#include "platform/drive/dos_handles.h"

namespace {

// Open marks a slot in use and gives it a handle record as a new one is.
struct Slot {
    bool used;
    DosHandle handle;
};

Slot slots[DOS_FILE_HANDLE_COUNT];
// One past the highest slot in use: loops over the handles stop there.
int slots_end = 0;

int index_of(uint16_t handle) {
    if (handle < DOS_FIRST_FILE_HANDLE) return -1;
    const int index = handle - DOS_FIRST_FILE_HANDLE;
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
        if (slots[i].used) continue;
        slots[i].used = true;
        // All else cleared but the block's bytes, which no one looks at
        // before a read fills them.
        static_cast<DosHandleState&>(slots[i].handle) = DosHandleState{};
        slots[i].handle.block.valid = false;
        slots[i].handle.fd = fd;
        if (i >= slots_end) slots_end = i + 1;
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
    if (index >= 0) slots[index].used = false;
    while (slots_end > 0 && !slots[slots_end - 1].used) --slots_end;
}

int dos_handle_slots_end() { return slots_end; }
