// Create, open, close and delete: the services that name a file.
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_errors.h"
#include "platform/dos_handles.h"
#include "platform/dos_names.h"
#include "platform/host_dos_services.h"

namespace {

// Attribute bits of a create request.
constexpr uint16_t DOS_ATTRIBUTE_READ_ONLY = 0x01;
constexpr uint16_t DOS_ATTRIBUTE_VOLUME = 0x08;
constexpr uint16_t DOS_ATTRIBUTE_DIRECTORY = 0x10;

constexpr uint8_t DOS_ACCESS_READ = 0;
constexpr uint8_t DOS_ACCESS_WRITE = 1;
constexpr uint8_t DOS_ACCESS_READ_WRITE = 2;

const char* request_name(const DosRequest& request) {
    return request.data != nullptr ? static_cast<const char*>(request.data) : "";
}

// The DOS read-only attribute: a file without any write permission bit. It
// holds for every process, root included.
bool is_read_only(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0222) == 0;
}

// Moves a new descriptor off 0-2, so that the console stays the console.
int above_console(int fd) {
    if (fd > STDERR_FILENO) return fd;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int error = errno;
    close(fd);
    errno = error;
    return moved;
}

// Hands out a DOS handle for a freshly opened descriptor.
int answer_handle(DosRequest& request, int fd) {
    fd = above_console(fd);
    if (fd < 0) return dos_fail_errno(request, errno, DosActivity::NAME);
    const int handle = dos_handle_add(fd);
    if (handle < 0) {
        close(fd);
        return dos_fail(request, DOS_TOO_MANY_OPEN_FILES);
    }
    request.ax = static_cast<uint16_t>(handle);
    return 0;
}

int open_flags(uint8_t access) {
    switch (access) {
        case DOS_ACCESS_READ: return O_RDONLY;
        case DOS_ACCESS_WRITE: return O_WRONLY;
        default: return O_RDWR;
    }
}

}  // namespace

int dos_service_create(DosRequest& request) {
    if ((request.cx & (DOS_ATTRIBUTE_VOLUME | DOS_ATTRIBUTE_DIRECTORY)) != 0) {
        return dos_fail(request, DOS_ACCESS_DENIED);
    }
    // Checked first: the create below already cuts an existing file.
    if (!dos_handle_available()) return dos_fail(request, DOS_TOO_MANY_OPEN_FILES);
    DosHostPath path;
    if (const uint8_t error = dos_resolve_name(request_name(request), path)) return dos_fail(request, error);
    if (is_read_only(path.text)) return dos_fail(request, DOS_ACCESS_DENIED);

    // A file created read-only is still open for writing through this handle.
    const mode_t mode = (request.cx & DOS_ATTRIBUTE_READ_ONLY) != 0 ? 0444 : 0666;
    const int fd = open(path.text, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0) return dos_fail_errno(request, errno, DosActivity::NAME);
    return answer_handle(request, fd);
}

int dos_service_open(DosRequest& request) {
    const auto access = static_cast<uint8_t>(request.ax & 0x07);  // sharing bits are not kept
    if (access > DOS_ACCESS_READ_WRITE) return dos_fail(request, DOS_INVALID_ACCESS);
    if (!dos_handle_available()) return dos_fail(request, DOS_TOO_MANY_OPEN_FILES);
    DosHostPath path;
    if (const uint8_t error = dos_resolve_name(request_name(request), path)) return dos_fail(request, error);
    if (access != DOS_ACCESS_READ && is_read_only(path.text)) return dos_fail(request, DOS_ACCESS_DENIED);

    const int fd = open(path.text, open_flags(access) | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return dos_fail_errno(request, errno, DosActivity::NAME);
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        close(fd);
        return dos_fail(request, DOS_ACCESS_DENIED);
    }
    return answer_handle(request, fd);
}

int dos_service_close(DosRequest& request) {
    // The standard devices stay open: the console belongs to the console layer.
    if (request.bx < DOS_FIRST_FILE_HANDLE) return 0;
    const int fd = dos_handle_fd(request.bx);
    if (fd < 0) return dos_fail(request, DOS_INVALID_HANDLE);
    // Closing commits the file, as on DOS. Devices and pipes cannot be synced.
    const int synced = fsync(fd) == 0 || errno == EINVAL || errno == EROFS ? 0 : errno;
    close(fd);
    dos_handle_release(request.bx);
    if (synced != 0) return dos_fail_errno(request, synced, DosActivity::WRITE);
    return 0;
}

int dos_service_delete(DosRequest& request) {
    DosHostPath path;
    if (const uint8_t error = dos_resolve_name(request_name(request), path)) return dos_fail(request, error);
    struct stat info;
    if (lstat(path.text, &info) != 0) return dos_fail_errno(request, errno, DosActivity::NAME);
    if (S_ISDIR(info.st_mode) || is_read_only(path.text)) return dos_fail(request, DOS_ACCESS_DENIED);
    if (unlink(path.text) != 0) return dos_fail_errno(request, errno, DosActivity::NAME);
    return 0;
}
