/*
 * Translates Win32 error codes into errno values through one table and gives a failed call its
 * answer. fail_from_last_error() reads GetLastError(), looks the code up with errno_from_win32()
 * and hands the result to fail_with(). It must be called before another Win32 call can replace the
 * last error.
 */
#include "platform/win32/win32_errors.h"

#include <cerrno>

#include <windows.h>

#include "platform/system/file_calls.h"

namespace {

struct ErrorRow {
    DWORD win32;
    // Several codes share one value, so a caller that must tell them apart has to test the Win32
    // code before converting it: ERROR_SHARING_VIOLATION and ERROR_ACCESS_DENIED both become
    // EACCES.
    int error;
};

// Searched in order; anything else is an I/O error.
constexpr ErrorRow error_table[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},
    {ERROR_INVALID_NAME, ENOENT},
    {ERROR_BAD_PATHNAME, ENOENT},
    {ERROR_PATH_NOT_FOUND, ENOTDIR},
    {ERROR_DIRECTORY, ENOTDIR},
    {ERROR_INVALID_DRIVE, ENOTDIR},
    {ERROR_BAD_NETPATH, ENOTDIR},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_SHARING_VIOLATION, EACCES},
    {ERROR_LOCK_VIOLATION, EACCES},
    {ERROR_CURRENT_DIRECTORY, EACCES},
    {ERROR_PRIVILEGE_NOT_HELD, EPERM},
    {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_INVALID_HANDLE, EBADF},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    {ERROR_OUTOFMEMORY, ENOMEM},
    {ERROR_DISK_FULL, ENOSPC},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_FILE_TOO_LARGE, EFBIG},
    {ERROR_FILE_EXISTS, EEXIST},
    {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_DIR_NOT_EMPTY, ENOTEMPTY},
    {ERROR_NOT_SAME_DEVICE, EXDEV},
    {ERROR_INVALID_PARAMETER, EINVAL},
    {ERROR_NOT_SUPPORTED, EOPNOTSUPP},
    {ERROR_INVALID_FUNCTION, EOPNOTSUPP},
    {ERROR_CANT_RESOLVE_FILENAME, ELOOP},
    {ERROR_BROKEN_PIPE, EPIPE},
    {ERROR_NO_DATA, EPIPE},
};

}  // namespace

int errno_from_win32(unsigned long error) {
    for (const ErrorRow& row : error_table) {
        if (row.win32 == error) return row.error;
    }
    return EIO;
}

int fail_from_last_error() { return fail_with(errno_from_win32(GetLastError())); }

int fail_with(int error) {
    errno = error;
    return -1;
}
