#include "fio/fio_operations.h"

#include "fio/fio_doscall.h"
#include "fio/fio_dos.h"
#include "fio/fio_last_error.h"
#include "fio/fio_translate.h"
#include "runtime/text.h"

namespace {

// FIO_CREATE's answer for mode 0 on a file that exists.
constexpr int FIO_FILE_EXISTS = 2;
// A transfer that moved fewer bytes than the record length.
constexpr int FIO_TRANSFER_FAILED = 5;
constexpr int FIO_STATION_NUMBER = 99;
// FIO_OPEN mode bit: position at the end of the file, for appending.
constexpr int FIO_MODE_APPEND = 2;

constexpr int FIO_SEEK_FROM_START = 0;
constexpr int FIO_SEEK_FROM_END = 2;

int fio_failed(int op) { return fio_translate(op, fio_last_error); }

void fio_set_handle_out(FioHandle* handle_out, int value) {
    if (handle_out != nullptr) *handle_out = static_cast<FioHandle>(value);
}

// Byte offset of record n of length length: n x L in 32 bits, wrapping.
int32_t fio_record_offset(int32_t n, int16_t length) {
    const uint32_t product = static_cast<uint32_t>(n) * static_cast<uint32_t>(static_cast<int32_t>(length));
    return static_cast<int32_t>(product);
}

int fio_op_create(const FioArgList& list) {
    char* name = fio_arg_name(list, 0);
    const int16_t mode = fio_arg_int(list, 1);
    FioHandle* handle_out = fio_arg_handle_out(list, 2);
    fio_set_handle_out(handle_out, -1);
    text_upper(name);
    if (mode == 0) {
        const int probe = fio_dos_open(name);
        if (probe >= 0) {
            fio_dos_close(probe);
            return FIO_FILE_EXISTS;
        }
    }
    const int created = fio_dos_create(name);
    if (created < 0) return fio_failed(FIO_CREATE);
    // Reopened so that the handle is the one an open of the file gives.
    fio_dos_close(created);
    const int handle = fio_dos_open(name);
    if (handle < 0) return fio_failed(FIO_CREATE);
    fio_set_handle_out(handle_out, handle);
    return 0;
}

int fio_op_delete(const FioArgList& list) {
    char* name = fio_arg_name(list, 0);
    text_upper(name);
    return fio_dos_delete(name) < 0 ? fio_failed(FIO_DELETE) : 0;
}

int fio_op_open(const FioArgList& list) {
    char* name = fio_arg_name(list, 0);
    const int16_t mode = fio_arg_int(list, 1);
    FioHandle* handle_out = fio_arg_handle_out(list, 2);
    fio_set_handle_out(handle_out, -1);
    text_upper(name);
    const int handle = fio_dos_open(name);
    if (handle < 0) return fio_failed(FIO_OPEN);
    // Where the end lies does not matter here; a failure shows on the next write.
    if ((mode & FIO_MODE_APPEND) != 0) (void)fio_dos_seek(handle, 0, FIO_SEEK_FROM_END);
    fio_set_handle_out(handle_out, handle);
    return 0;
}

int fio_op_close(const FioArgList& list) {
    return fio_dos_close(fio_arg_int(list, 0)) < 0 ? fio_failed(FIO_CLOSE) : 0;
}

// Positions at record n unless n is negative; false when that failed.
bool fio_position_at_record(int handle, int32_t n, int16_t length) {
    if (n < 0) return true;
    // 4 GB - 1 is a position too: only the DOS error tells a failure.
    return fio_dos_seek(handle, fio_record_offset(n, length), FIO_SEEK_FROM_START) != -1 || fio_last_error == 0;
}

int fio_op_read(const FioArgList& list) {
    void* buffer = fio_arg_out_buffer(list, 0);
    const int32_t n = fio_arg_long(list, 1);
    const int16_t length = fio_arg_int(list, 2);
    const int16_t handle = fio_arg_int(list, 3);
    if (!fio_position_at_record(handle, n, length)) return fio_failed(FIO_READ);
    const int32_t got = fio_dos_read(handle, buffer, static_cast<uint16_t>(length));
    if (got < 0) return fio_failed(FIO_READ);
    return static_cast<uint16_t>(got) == static_cast<uint16_t>(length) ? 0 : FIO_TRANSFER_FAILED;
}

int fio_op_write(const FioArgList& list) {
    const void* buffer = fio_arg_in_buffer(list, 0);
    const int32_t n = fio_arg_long(list, 1);
    const int16_t length = fio_arg_int(list, 2);
    const int16_t handle = fio_arg_int(list, 3);
    if (!fio_position_at_record(handle, n, length)) return fio_failed(FIO_WRITE);
    const int32_t put = fio_dos_write(handle, buffer, static_cast<uint16_t>(length));
    if (put < 0) return fio_failed(FIO_WRITE);
    // Nothing written counts as a failure, even when nothing was asked.
    if (put == 0) return FIO_TRANSFER_FAILED;
    return static_cast<uint16_t>(put) == static_cast<uint16_t>(length) ? 0 : FIO_TRANSFER_FAILED;
}

int fio_op_lock(const FioArgList& list) {
    const int16_t length = fio_arg_int(list, 1);
    const int32_t offset = fio_record_offset(fio_arg_long(list, 0), length);
    return fio_dos_lock(fio_arg_int(list, 2), offset, length) < 0 ? fio_failed(FIO_LOCK) : 0;
}

int fio_op_unlock(const FioArgList& list) {
    const int16_t length = fio_arg_int(list, 1);
    const int32_t offset = fio_record_offset(fio_arg_long(list, 0), length);
    return fio_dos_unlock(fio_arg_int(list, 2), offset, length) < 0 ? fio_failed(FIO_UNLOCK) : 0;
}

int fio_op_nothing(const FioArgList&) { return 0; }

int fio_op_station(const FioArgList&) { return FIO_STATION_NUMBER; }

// One request to the printer handle, not split; DOS's code is the result.
int fio_op_print(const FioArgList& list) {
    DosRequest request{};
    request.ax = fio_dos_ax(DOS_WRITE);
    request.bx = DOS_PRINTER_HANDLE;
    request.cx = static_cast<uint16_t>(fio_arg_int(list, 1));
    request.data = const_cast<void*>(fio_arg_in_buffer(list, 0));  // only read by a write
    return fio_doscall(request);
}

// Programs are not started on this system; the name is upper-cased all the same.
int fio_op_run(const FioArgList& list) {
    text_upper(fio_arg_name(list, 0));
    return 0;
}

int fio_op_seek(const FioArgList& list) {
    const int16_t handle = fio_arg_int(list, 0);
    const int32_t offset = fio_arg_long(list, 1);
    const bool failed = fio_dos_seek(handle, offset, FIO_SEEK_FROM_START) == -1 && fio_last_error != 0;
    return failed ? fio_failed(FIO_SEEK) : 0;
}

}  // namespace

const FioOperation fio_operations[FIO_OPERATION_COUNT] = {
    fio_op_create, fio_op_delete,  fio_op_open,    fio_op_close,   fio_op_read,    fio_op_write,   fio_op_lock,
    fio_op_unlock, fio_op_nothing, fio_op_nothing, fio_op_station, fio_op_print,   fio_op_run,     fio_op_seek,
};
