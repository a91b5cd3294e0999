/*
 * Routes each DOS file request to its service by the function number in the high byte of AX. A
 * failure becomes a DOS error code, both returned and left in AX. At the end of a run the handles
 * still open are synced, closed and released.
 */
#include "platform/host_dos.h"

#include <csignal>
#include <unistd.h>

#include "platform/dos_errors.h"
#include "platform/dos_handles.h"
#include "platform/host_dos_services.h"

int dos_fail(DosRequest& request, int code) {
    request.ax = static_cast<uint16_t>(code);
    return code;
}

int dos_fail_errno(DosRequest& request, int error, DosActivity activity) {
    return dos_fail(request, dos_error_from_errno(error, activity));
}

int host_dos_call(DosRequest& request) {
    // With AX = 0x3D02 this selects on 0x3D; the low byte, 0x02, stays in AX for the service.
    switch (request.ax >> 8) {
        case DOS_CREATE: return dos_service_create(request);
        case DOS_OPEN: return dos_service_open(request);
        case DOS_CLOSE: return dos_service_close(request);
        case DOS_READ: return dos_service_read(request);
        case DOS_WRITE: return dos_service_write(request);
        case DOS_DELETE: return dos_service_delete(request);
        case DOS_SEEK: return dos_service_seek(request);
        default: return dos_fail(request, DOS_INVALID_FUNCTION);
    }
}

void host_dos_start() {
    // Beyond a file-size limit a write then comes back short, as on a full
    // disk, instead of the signal ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
}

void host_dos_close_all() {
    for (int i = 0; i < DOS_FILE_HANDLE_COUNT; ++i) {
        const auto handle = static_cast<uint16_t>(DOS_FIRST_FILE_HANDLE + i);
        const int fd = dos_handle_fd(handle);
        // A negative descriptor means this handle number has no open file.
        if (fd < 0) continue;
        (void)fsync(fd);
        (void)close(fd);
        dos_handle_release(handle);
    }
}
