#include "platform/drive/dos_handles.h"

#include <new>

namespace {

// A handle's record is made in its slot when the handle is opened: the
// table holds no record before, so that a start writes to none of its pages.
struct alignas(DosHandle) Slot {
    unsigned char storage[sizeof(DosHandle)];
};

Slot slots[DOS_FILE_HANDLE_COUNT];
bool used[DOS_FILE_HANDLE_COUNT];
// One past the highest slot in use: loops over the handles stop there.
int slots_end = 0;

DosHandle& record(int index) { return *std::launder(reinterpret_cast<DosHandle*>(slots[index].storage)); }

int index_of(uint16_t handle) {
    if (handle < DOS_FIRST_FILE_HANDLE) return -1;
    const int index = handle - DOS_FIRST_FILE_HANDLE;
    return index < DOS_FILE_HANDLE_COUNT && used[index] ? index : -1;
}

}  // namespace

bool dos_handle_available() {
    for (const bool in_use : used) {
        if (!in_use) return true;
    }
    return false;
}

int dos_handle_add(int fd) {
    for (int i = 0; i < DOS_FILE_HANDLE_COUNT; ++i) {
        if (used[i]) continue;
        used[i] = true;
        // All else cleared but the block's bytes, which no one looks at
        // before a read fills them.
        DosHandle* handle = new (slots[i].storage) DosHandle;
        handle->fd = fd;
        if (i >= slots_end) slots_end = i + 1;
        return DOS_FIRST_FILE_HANDLE + i;
    }
    return -1;
}

int dos_handle_fd(uint16_t handle) {
    const int index = index_of(handle);
    return index < 0 ? -1 : record(index).fd;
}

DosHandle* dos_handle(uint16_t handle) {
    const int index = index_of(handle);
    return index < 0 ? nullptr : &record(index);
}

DosHandle* dos_handle_in_slot(int index) {
    return index >= 0 && index < DOS_FILE_HANDLE_COUNT && used[index] ? &record(index) : nullptr;
}

void dos_handle_release(uint16_t handle) {
    const int index = index_of(handle);
    if (index >= 0) used[index] = false;
    while (slots_end > 0 && !used[slots_end - 1]) --slots_end;
}

int dos_handle_slots_end() { return slots_end; }
