#include "platform/drive/host_dos.h"


#include "platform/drive/dos_errors.h"
#include "platform/drive/dos_gather.h"
#include "platform/drive/dos_handles.h"
#include "platform/journal/dos_journal.h"
#include "platform/drive/host_dos_services.h"
#include "platform/system/file_calls.h"

namespace {

bool prepared = false;

// The host's preparation for files (on POSIX: a write beyond a file-size
// limit comes back short, as on a full disk, instead of a signal ending the
// program) comes with the first file request, so that a program that
// touches no file never pays for it.
void prepare_for_files() {
    if (prepared) return;
    prepared = true;
    host_file_calls.prepare();
}

}  // namespace

int host_dos_call(DosRequest& request) {
    prepare_for_files();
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

void host_dos_commit() { dos_journal_commit_all(); }

void host_dos_rollback() { dos_journal_rollback_all(); }

void host_dos_close_all() {
    // Gathered bytes go in and reserved space is given back before the files
    // are committed; a file where either fails is undone.
    (void)dos_gather_put_out();
    for (int i = 0; i < dos_handle_slots_end(); ++i) {
        DosHandle* handle = dos_handle_in_slot(i);
        if (handle != nullptr && dos_gather_give_back(*handle) != 0) dos_journal_mark_failed(handle->file);
    }
    dos_journal_end();
    for (int i = 0; i < dos_handle_slots_end(); ++i) {
        const auto number = static_cast<uint16_t>(DOS_FIRST_FILE_HANDLE + i);
        const DosHandle* handle = dos_handle(number);
        if (handle == nullptr) continue;
        host_file_calls.close(handle->fd);
        dos_handle_release(number);
    }
}
