// Read, write and move pointer on open handles, and the printer handle.
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "platform/dos_errors.h"
#include "platform/dos_handles.h"
#include "platform/host_dos_services.h"

namespace {

constexpr char PRINTER_VARIABLE[] = "BREVANDOR_PRINTER";

// Writes until all of count is out; a full disk ends the transfer early
// without an error. 0 or the host error; *done holds the bytes written.
int write_all(int fd, const unsigned char* bytes, uint16_t count, uint16_t* done) {
    *done = 0;
    while (*done < count) {
        const ssize_t n = write(fd, bytes + *done, count - *done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && dos_disk_full(errno)) return 0;
        if (n < 0) return errno;
        if (n == 0) return 0;
        *done = static_cast<uint16_t>(*done + n);
    }
    return 0;
}

int write_to_printer(DosRequest& request) {
    const char* printer = std::getenv(PRINTER_VARIABLE);
    if (printer == nullptr || *printer == '\0') return dos_fail(request, DOS_INVALID_HANDLE);
    if (request.cx != 0 && request.data == nullptr) return dos_fail(request, DOS_GENERAL_FAILURE);
    int fd = open(printer, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return dos_fail_errno(request, errno, DosActivity::WRITE);
    uint16_t done = 0;
    const int error = write_all(fd, static_cast<const unsigned char*>(request.data), request.cx, &done);
    close(fd);
    if (error != 0) return dos_fail_errno(request, error, DosActivity::WRITE);
    request.ax = done;
    return 0;
}

// A write of no bytes sets the file's length to the current position: it
// cuts the file there or extends it up to there.
int set_length_here(DosRequest& request, int fd) {
    const off_t here = lseek(fd, 0, SEEK_CUR);
    if (here < 0) return dos_fail_errno(request, errno, DosActivity::WRITE);
    // Devices have no length; a full disk leaves the length as it was.
    if (ftruncate(fd, here) != 0 && errno != EINVAL && !dos_disk_full(errno)) {
        return dos_fail_errno(request, errno, DosActivity::WRITE);
    }
    request.ax = 0;
    return 0;
}

}  // namespace

int dos_service_read(DosRequest& request) {
    const int fd = dos_handle_fd(request.bx);
    if (fd < 0) return dos_fail(request, DOS_INVALID_HANDLE);
    if (request.cx != 0 && request.data == nullptr) return dos_fail(request, DOS_GENERAL_FAILURE);
    auto* bytes = static_cast<unsigned char*>(request.data);
    uint16_t done = 0;
    while (done < request.cx) {
        const ssize_t n = read(fd, bytes + done, request.cx - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return dos_fail_errno(request, errno, DosActivity::READ);
        if (n == 0) break;  // end of file
        done = static_cast<uint16_t>(done + n);
    }
    request.ax = done;
    return 0;
}

int dos_service_write(DosRequest& request) {
    if (request.bx == DOS_PRINTER_HANDLE) return write_to_printer(request);
    const int fd = dos_handle_fd(request.bx);
    if (fd < 0) return dos_fail(request, DOS_INVALID_HANDLE);
    if (request.cx == 0) return set_length_here(request, fd);
    if (request.data == nullptr) return dos_fail(request, DOS_GENERAL_FAILURE);
    uint16_t done = 0;
    const int error = write_all(fd, static_cast<const unsigned char*>(request.data), request.cx, &done);
    if (error != 0) return dos_fail_errno(request, error, DosActivity::WRITE);
    request.ax = done;
    return 0;
}

int dos_service_seek(DosRequest& request) {
    const auto origin = static_cast<uint8_t>(request.ax & 0xFF);
    if (origin > 2) return dos_fail(request, DOS_INVALID_FUNCTION);
    const int fd = dos_handle_fd(request.bx);
    if (fd < 0) return dos_fail(request, DOS_INVALID_HANDLE);
    const auto offset = static_cast<int32_t>((static_cast<uint32_t>(request.cx) << 16) | request.dx);
    static constexpr int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    const off_t position = lseek(fd, offset, whence[origin]);
    if (position < 0) return dos_fail_errno(request, errno, DosActivity::OTHER);
    // DOS positions are 32 bits wide.
    const auto bits = static_cast<uint32_t>(static_cast<uint64_t>(position));
    request.ax = static_cast<uint16_t>(bits & 0xFFFFu);
    request.dx = static_cast<uint16_t>(bits >> 16);
    return 0;
}
