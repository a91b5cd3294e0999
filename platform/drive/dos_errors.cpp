#include "platform/drive/dos_errors.h"

#include <cerrno>

#include "platform/system/file_calls.h"

namespace {

struct DosErrorRow {
    int error;
    bool any_activity;     // the row holds whatever the request was doing
    DosActivity activity;  // else only for this one
    uint8_t dos_code;
};

constexpr DosErrorRow any(int error, uint8_t code) { return {error, true, DosActivity::OTHER, code}; }
constexpr DosErrorRow on(DosActivity activity, int error, uint8_t code) {
    return {error, false, activity, code};
}

// Searched in order: the first row that fits gives the code.
constexpr DosErrorRow dos_error_table[] = {
    on(DosActivity::PATH, ENOENT, DOS_PATH_NOT_FOUND),
    any(ENOENT, DOS_FILE_NOT_FOUND),
    any(ENOTDIR, DOS_PATH_NOT_FOUND),
    any(ENAMETOOLONG, DOS_PATH_NOT_FOUND),
    any(EMFILE, DOS_TOO_MANY_OPEN_FILES),
    any(ENFILE, DOS_TOO_MANY_OPEN_FILES),
    any(EACCES, DOS_ACCESS_DENIED),
    any(EPERM, DOS_ACCESS_DENIED),
    any(EISDIR, DOS_ACCESS_DENIED),
    on(DosActivity::NAME, EROFS, DOS_ACCESS_DENIED),
    on(DosActivity::PATH, EROFS, DOS_ACCESS_DENIED),
    on(DosActivity::WRITE, EROFS, 19),  // write-protected disk
    // The handle table has vouched for the descriptor: a read on a handle
    // opened for writing only, or the other way round.
    on(DosActivity::READ, EBADF, DOS_ACCESS_DENIED),
    on(DosActivity::WRITE, EBADF, DOS_ACCESS_DENIED),
    any(EBADF, DOS_INVALID_HANDLE),
    any(ENOMEM, DOS_OUT_OF_MEMORY),
    // Another run holds the file's directory for a change of its own.
    any(EWOULDBLOCK, DOS_LOCK_VIOLATION),
    on(DosActivity::WRITE, EIO, DOS_WRITE_FAULT),
    on(DosActivity::READ, EIO, 30),     // read fault
};

}  // namespace

uint8_t dos_error_from_errno(int error, DosActivity activity) {
    for (const DosErrorRow& row : dos_error_table) {
        if (row.error == error && (row.any_activity || row.activity == activity)) return row.dos_code;
    }
    return DOS_GENERAL_FAILURE;
}

bool dos_disk_full(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

int dos_fail(DosRequest& request, int code) {
    request.ax = static_cast<uint16_t>(code);
    return code;
}

int dos_fail_errno(DosRequest& request, int error, DosActivity activity) {
    return dos_fail(request, dos_error_from_errno(error, activity));
}
