#include "platform/dos_handles.h"

namespace {

// Descriptor of each file handle, -1 when free. Kept one above the real
// value so that a zero-initialised table is empty.
int fd_plus_one[DOS_FILE_HANDLE_COUNT];

int index_of(uint16_t handle) {
    if (handle < DOS_FIRST_FILE_HANDLE) return -1;
    const int index = handle - DOS_FIRST_FILE_HANDLE;
    return index < DOS_FILE_HANDLE_COUNT ? index : -1;
}

}  // namespace

bool dos_handle_available() {
    for (int entry : fd_plus_one) {
        if (entry == 0) return true;
    }
    return false;
}

int dos_handle_add(int fd) {
    for (int i = 0; i < DOS_FILE_HANDLE_COUNT; ++i) {
        if (fd_plus_one[i] == 0) {
            fd_plus_one[i] = fd + 1;
            return DOS_FIRST_FILE_HANDLE + i;
        }
    }
    return -1;
}

int dos_handle_fd(uint16_t handle) {
    const int index = index_of(handle);
    return index < 0 ? -1 : fd_plus_one[index] - 1;
}

void dos_handle_release(uint16_t handle) {
    const int index = index_of(handle);
    if (index >= 0) fd_plus_one[index] = 0;
}
