// DOS handle 4, the printer: the bytes go to the host file or device named
// by BREVANDOR_PRINTER, opened for appending on every write.
#include <cerrno>
#include <cstdlib>

#include "platform/drive/dos_errors.h"
#include "platform/drive/host_dos_services.h"
#include "platform/system/file_calls.h"

namespace {

constexpr char PRINTER_VARIABLE[] = "BREVANDOR_PRINTER";

}  // namespace

int dos_service_print(DosRequest& request) {
    const char* printer = std::getenv(PRINTER_VARIABLE);
    if (printer == nullptr || *printer == '\0') return dos_fail(request, DOS_INVALID_HANDLE);
    if (request.cx != 0 && request.data == nullptr) return dos_fail(request, DOS_GENERAL_FAILURE);
    const int fd = host_file_calls.open(printer, HOST_OPEN_WRITE | HOST_OPEN_APPEND | HOST_OPEN_CREATE, 0666);
    if (fd < 0) return dos_fail_errno(request, errno, DosActivity::WRITE);
    const auto* bytes = static_cast<const unsigned char*>(request.data);
    uint16_t done = 0;
    int error = 0;
    while (done < request.cx) {
        const int64_t n = host_file_calls.write(fd, bytes + done, request.cx - done);
        if (n < 0 && errno == EINTR) continue;
        // A full disk ends the transfer early without an error.
        if (n < 0 && !dos_disk_full(errno)) error = errno;
        if (n <= 0) break;
        done = static_cast<uint16_t>(done + n);
    }
    host_file_calls.close(fd);
    if (error != 0) return dos_fail_errno(request, error, DosActivity::WRITE);
    request.ax = done;
    return 0;
}
