/*
 * Keeps the process-wide table that maps small integer descriptors to Windows handles.
 * win32_slot_take() stores a handle in the first free slot and gives its index as the descriptor,
 * win32_slot_of() turns that index back into the slot, and win32_slot_release() closes the handles
 * and frees the slot for reuse.
 */
#include "platform/win32/win32_handles.h"

#include <cerrno>

#include "platform/system/file_calls.h"
#include "platform/win32/win32_errors.h"

namespace {

Win32Slot slots[WIN32_HANDLE_SLOTS];

}  // namespace

Win32Slot* win32_slot_take(HANDLE handle, int lowest, int* fd) {
    for (int i = lowest > HOST_CONSOLE_FDS ? lowest : HOST_CONSOLE_FDS; i < WIN32_HANDLE_SLOTS; ++i) {
        if (slots[i].used) continue;
        Win32Slot& slot = slots[i];
        slot.used = true;
        slot.handle = handle;
        slot.append = false;
        slot.directory = false;
        slot.pattern[0] = L'\0';
        // A reused slot still has its last owner's listing state, so it is reset here; entry can
        // stay, since it counts only while entry_pending is set.
        slot.search = INVALID_HANDLE_VALUE;
        slot.listed_all = false;
        slot.entry_pending = false;
        slot.search_error = ERROR_SUCCESS;
        *fd = i;
        return &slot;
    }
    CloseHandle(handle);
    fail_with(EMFILE);
    return nullptr;
}

Win32Slot* win32_slot_of(int fd) {
    if (fd < 0 || fd >= WIN32_HANDLE_SLOTS || !slots[fd].used) {
        fail_with(EBADF);
        return nullptr;
    }
    return &slots[fd];
}

bool win32_slot_holds(uint64_t device, uint64_t inode) {
    for (const Win32Slot& slot : slots) {
        BY_HANDLE_FILE_INFORMATION info;
        if (!slot.used || slot.directory || !GetFileInformationByHandle(slot.handle, &info)) continue;
        if (info.dwVolumeSerialNumber == device &&
            ((uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow) == inode) {
            return true;
        }
    }
    return false;
}

int win32_slot_release(Win32Slot& slot) {
    bool closed = true;
    if (slot.search != INVALID_HANDLE_VALUE) FindClose(slot.search);
    if (slot.handle != INVALID_HANDLE_VALUE) closed = CloseHandle(slot.handle) != 0;
    // Matters only when CloseHandle failed. The slot is freed even then, so the descriptor is gone
    // although -1 is returned.
    const DWORD error = GetLastError();
    slot.used = false;
    slot.handle = INVALID_HANDLE_VALUE;
    slot.search = INVALID_HANDLE_VALUE;
    return closed ? 0 : fail_with(errno_from_win32(error));
}
