#include "fio/fio_dos.h"

#include "fio/fio_doscall.h"
#include "fio/fio_last_error.h"
#include "fio/fio_slots.h"
#include "runtime/text.h"

namespace {

// DOS's answer to a close whose commit of the file's data failed.
constexpr int DOS_WRITE_FAULT_CODE = 29;

// Create and open share everything but the request.
int fio_open_in_free_slot(char* name, DosRequest request) {
    const int index = fio_free_slot();
    if (index < 0) {
        fio_last_error = FIO_NO_SLOT;
        return -1;
    }
    request.data = name;
    fio_last_error = static_cast<int16_t>(fio_doscall(request));
    if (fio_last_error != 0) return -1;

    FioSlot& slot = fio_slots[index];
    slot.dos_handle = request.ax;
    slot.flags = 0;
    mem_fill(slot.name, FIO_NAME_SIZE, 0);
    // A longer name is cut to fit; the request above had it whole.
    text_copy_n(slot.name, name, FIO_NAME_SIZE - 1);
    return index;
}

}  // namespace

int fio_dos_create(char* name) {
    DosRequest request{};
    request.ax = fio_dos_ax(DOS_CREATE);
    request.cx = 0;  // normal attributes
    return fio_open_in_free_slot(name, request);
}

int fio_dos_open(char* name) {
    DosRequest request{};
    request.ax = fio_dos_ax(DOS_OPEN, 2);  // read and write, compatibility sharing
    return fio_open_in_free_slot(name, request);
}

int fio_dos_close(int handle) {
    FioSlot* slot = fio_slot(handle);
    if (slot == nullptr) return -1;
    DosRequest request{};
    request.ax = fio_dos_ax(DOS_CLOSE);
    request.bx = slot->dos_handle;
    // Whatever DOS says, the handle is gone for us.
    const int error = fio_doscall(request);
    slot->flags = FIO_SLOT_FREE;
    if (error == DOS_WRITE_FAULT_CODE) {
        fio_last_error = static_cast<int16_t>(error);
        return -1;
    }
    return 0;
}

int32_t fio_dos_seek(int handle, int32_t offset, int origin) {
    const FioSlot* slot = fio_slot(handle);
    if (slot == nullptr) return -1;
    const auto bits = static_cast<uint32_t>(offset);
    DosRequest request{};
    request.ax = fio_dos_ax(DOS_SEEK, static_cast<uint8_t>(origin));
    request.bx = slot->dos_handle;
    request.cx = static_cast<uint16_t>(bits >> 16);
    request.dx = static_cast<uint16_t>(bits & 0xFFFFu);
    fio_last_error = static_cast<int16_t>(fio_doscall(request));
    if (fio_last_error != 0) return -1;
    return static_cast<int32_t>((static_cast<uint32_t>(request.dx) << 16) | request.ax);
}

int fio_dos_delete(char* name) {
    text_upper(name);
    DosRequest request{};
    request.ax = fio_dos_ax(DOS_DELETE);
    request.data = name;
    fio_last_error = static_cast<int16_t>(fio_doscall(request));
    return fio_last_error != 0 ? -1 : 0;
}

int fio_dos_lock(int, int32_t, int) { return 0; }

int fio_dos_unlock(int, int32_t, int) { return 0; }
