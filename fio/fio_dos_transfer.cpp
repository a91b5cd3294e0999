// Reading and writing in pieces of at most FIO_PIECE bytes, straight between
// the caller's buffer and the file.
#include "fio/fio_doscall.h"
#include "fio/fio_dos.h"
#include "fio/fio_last_error.h"
#include "fio/fio_slots.h"

namespace {

int32_t fio_transfer(uint8_t function, int handle, void* buffer, uint16_t count) {
    const FioSlot* slot = fio_slot(handle);
    if (slot == nullptr) return -1;
    auto* position = static_cast<unsigned char*>(buffer);
    uint16_t remaining = count;
    while (remaining != 0) {
        const uint16_t piece = remaining < FIO_PIECE ? remaining : FIO_PIECE;
        DosRequest request{};
        request.ax = fio_dos_ax(function);
        request.bx = slot->dos_handle;
        request.cx = piece;
        request.data = position;
        if (position != nullptr) position += piece;  // no buffer: the host refuses
        fio_last_error = static_cast<int16_t>(fio_doscall(request));
        if (fio_last_error != 0) return -1;
        if (request.ax < piece) {
            fio_last_error = FIO_SHORT_TRANSFER;
            return -1;
        }
        remaining = static_cast<uint16_t>(remaining - piece);
    }
    return count;
}

}  // namespace

int32_t fio_dos_read(int handle, void* buffer, uint16_t count) {
    return fio_transfer(DOS_READ, handle, buffer, count);
}

int32_t fio_dos_write(int handle, const void* buffer, uint16_t count) {
    // The host only reads from the buffer of a write request.
    return fio_transfer(DOS_WRITE, handle, const_cast<void*>(buffer), count);
}
