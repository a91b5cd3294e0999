// Create, open, close and delete: the services that name a file.
#include <cerrno>
#include <cstring>

#include "platform/drive/dos_blocks.h"
#include "platform/drive/dos_errors.h"
#include "platform/drive/dos_gather.h"
#include "platform/drive/dos_handles.h"
#include "platform/drive/dos_links.h"
#include "platform/journal/dos_journal.h"
#include "platform/journal/dos_journal_create.h"
#include "platform/journal/dos_journal_recover.h"
#include "platform/journal/dos_journal_format.h"
#include "platform/drive/dos_names.h"
#include "platform/drive/host_dos_services.h"
#include "platform/system/file_calls.h"
#include "platform/system/file_steps.h"

namespace {

const char* request_name(const DosRequest& request) {
    return request.data != nullptr ? static_cast<const char*>(request.data) : "";
}

// The host file that a request names: the path, the entry its last part
// found, and, when that exists, the file it leads to (a link followed; a
// link that leads nowhere leads to itself).
struct NamedFile {
    DosHostPath path;
    DosEntry entry;
    HostFileInfo target;
};

// Looks the name up, after putting back whatever a killed run left changed
// in its directory. 0 or the DOS error code. A name that ends like one of the
// host's own files names none.
uint8_t look_up(const DosRequest& request, NamedFile& file, uint8_t reserved_error) {
    if (const uint8_t error = dos_resolve_directory(request_name(request), file.path)) return error;
    if (dos_journal_reserved_name(file.path.text + file.path.last)) return reserved_error;
    if (const int error = dos_journal_recover(file.path.text, file.path.last > 0 ? file.path.last - 1u : 0u)) {
        return dos_error_from_errno(error, DosActivity::NAME);
    }
    // A file this run is making is found where it is made, until its commit
    // gives it the name.
    char part[DOS_HOST_PATH_SIZE];
    if (dos_journal_made_as(file.path.text, part, sizeof part)) {
        std::memcpy(file.path.text, part, sizeof part);
        file.entry.exists = host_file_calls.lstat(file.path.text, &file.entry.info) == 0;
        if (!file.entry.exists && errno != ENOENT) return dos_error_from_errno(errno, DosActivity::NAME);
    } else if (const uint8_t error = dos_match_last_part(file.path, file.entry)) {
        return error;
    }
    if (!file.entry.exists) return 0;
    file.target = file.entry.info;
    if (file.entry.info.type == HostFileType::LINK) {
        if (host_file_calls.stat(file.path.text, &file.target) != 0) {
            return errno == ENOENT ? 0 : dos_error_from_errno(errno, DosActivity::NAME);
        }
        // A link to a file outside the drive root and the current directory
        // would let a name of the kit write elsewhere.
        if (!dos_link_leads_inside(file.path.text)) return DOS_ACCESS_DENIED;
    }
    // A file with a second name may have it anywhere on the disk, where a
    // write under the kit's name would change it too: DOS files have one.
    if (file.target.type == HostFileType::REGULAR && file.target.links > 1) return DOS_ACCESS_DENIED;
    return 0;
}

// A DOS drive holds files and directories only; directories are not opened
// as files.
bool is_data_file(const HostFileInfo& info) { return (info.type == HostFileType::REGULAR); }

// The DOS read-only attribute: a file without any write permission bit. It
// holds for every process, root included.
bool is_read_only(const HostFileInfo& info) { return (info.permissions & 0222) == 0; }

int open_flags(uint8_t access) {
    switch (access) {
        case DOS_ACCESS_READ: return HOST_OPEN_READ;
        case DOS_ACCESS_WRITE: return HOST_OPEN_WRITE;
        default: return HOST_OPEN_READ_WRITE;
    }
}

// Hands out a DOS handle for a freshly opened descriptor of a regular file.
int answer_handle(DosRequest& request, int fd, const HostFileInfo& info, uint8_t access, int file,
                  bool fallback) {
    const int number = dos_handle_add(fd);
    if (number < 0) {  // cannot happen: a free handle was checked first
        host_file_calls.close(fd);
        dos_journal_detach(file);
        return dos_fail(request, DOS_TOO_MANY_OPEN_FILES);
    }
    DosHandle& handle = *dos_handle(static_cast<uint16_t>(number));
    handle.readable = access != DOS_ACCESS_WRITE;
    handle.writable = access != DOS_ACCESS_READ && !fallback;
    handle.read_only_fallback = fallback;
    handle.file = file;
    handle.device = info.device;
    handle.inode = info.inode;
    handle.length_seen = info.size;
    request.ax = static_cast<uint16_t>(number);
    return 0;
}

}  // namespace

int dos_service_create(DosRequest& request) {
    if ((request.cx & (DOS_ATTRIBUTE_VOLUME | DOS_ATTRIBUTE_DIRECTORY)) != 0) {
        return dos_fail(request, DOS_ACCESS_DENIED);
    }
    // Checked first: the create below already cuts an existing file.
    if (!dos_handle_available()) return dos_fail(request, DOS_TOO_MANY_OPEN_FILES);
    NamedFile named;
    if (const uint8_t error = look_up(request, named, DOS_ACCESS_DENIED)) return dos_fail(request, error);

    int fd = -1;
    int file = -1;
    int error = 0;
    if (named.entry.exists) {
        if (!is_data_file(named.target) || is_read_only(named.target)) {
            return dos_fail(request, DOS_ACCESS_DENIED);
        }
        // Bytes gathered for the file go in first, in case the create fails.
        if (dos_gather_put_out_file(named.target.device, named.target.inode) != 0) {
            return dos_fail(request, DOS_WRITE_FAULT);
        }
        error = dos_journal_create_over(named.path.text, named.entry.info, named.target, &fd, &file);
        if (error == 0) dos_gather_forget_reserved(named.target.device, named.target.inode);
    } else {
        // A file created read-only is still open for writing through this handle.
        error = dos_journal_create_new(named.path.text, (request.cx & DOS_ATTRIBUTE_READ_ONLY) != 0,
                                       &fd, &file);
    }
    if (error != 0) return dos_fail_errno(request, error, DosActivity::NAME);
    HostFileInfo info;
    if (host_file_calls.fstat(fd, &info) != 0) {
        // A create that fails leaves no new file behind, or the old one.
        error = errno;
        host_file_calls.close(fd);
        dos_journal_detach(file);
        dos_journal_rollback(file);
        return dos_fail_errno(request, error, DosActivity::NAME);
    }
    return answer_handle(request, fd, info, DOS_ACCESS_READ_WRITE, file, false);
}

int dos_service_open(DosRequest& request) {
    const auto access = static_cast<uint8_t>(request.ax & 0x07);  // sharing bits are not kept
    if (access > DOS_ACCESS_READ_WRITE) return dos_fail(request, DOS_INVALID_ACCESS);
    if (!dos_handle_available()) return dos_fail(request, DOS_TOO_MANY_OPEN_FILES);
    NamedFile named;
    if (const uint8_t error = look_up(request, named, DOS_FILE_NOT_FOUND)) return dos_fail(request, error);
    if (!named.entry.exists) return dos_fail(request, DOS_FILE_NOT_FOUND);
    if (!is_data_file(named.target)) return dos_fail(request, DOS_ACCESS_DENIED);
    if (access != DOS_ACCESS_READ && is_read_only(named.target)) return dos_fail(request, DOS_ACCESS_DENIED);

    // Never blocks, whatever the name leads to by the time it is opened.
    const int flags = HOST_OPEN_NO_WAIT;
    int fd = file_open_above_console(named.path.text, open_flags(access) | flags, 0);
    bool fallback = false;
    // Not read-only for DOS, yet not writable by this user or on a read-only
    // file system: read it at least, so that what needs no write goes on.
    if (fd < 0 && (errno == EACCES || errno == EROFS) && access == DOS_ACCESS_READ_WRITE) {
        fd = file_open_above_console(named.path.text, HOST_OPEN_READ | flags, 0);
        fallback = fd >= 0;
    }
    if (fd < 0) return dos_fail_errno(request, errno, DosActivity::NAME);
    HostFileInfo info;
    const int error = host_file_calls.fstat(fd, &info) == 0 ? 0 : errno;
    // A file of 4 GB or more is none that DOS can have: refused before any
    // byte of it is read, so no position wraps.
    if (error != 0 || !is_data_file(info) || info.size >= DOS_FILE_SIZE_LIMIT) {
        host_file_calls.close(fd);
        return error != 0 ? dos_fail_errno(request, error, DosActivity::NAME)
                          : dos_fail(request, DOS_ACCESS_DENIED);
    }
    int file = -1;
    if (access != DOS_ACCESS_READ && !fallback) {
        file = dos_journal_attach(named.path.text, info.device, info.inode);
        if (file < 0) {
            host_file_calls.close(fd);
            return dos_fail(request, DOS_TOO_MANY_OPEN_FILES);
        }
    }
    return answer_handle(request, fd, info, access, file, fallback);
}

int dos_service_close(DosRequest& request) {
    // The standard devices stay open: the console belongs to the console layer.
    if (request.bx < DOS_FIRST_FILE_HANDLE) return 0;
    DosHandle* handle = dos_handle(request.bx);
    if (handle == nullptr) return dos_fail(request, DOS_INVALID_HANDLE);
    // Closing a file written through this handle commits it, as on DOS; one
    // that was only read is closed as it is. Its gathered bytes go in and the
    // space reserved past its end is given back first.
    int error = handle->write_fault ? EIO : 0;
    if (error == 0) error = dos_journal_before_close(handle->file);
    if (handle->written && error == 0) {
        error = dos_gather_put_out_file(handle->device, handle->inode);
        if (error == 0) {
            error = dos_gather_give_back(*handle);
            if (error != 0) dos_journal_mark_failed(handle->file);
        }
        if (error == 0) {
            error = handle->file >= 0 ? dos_journal_commit(handle->file)
                                      : (host_file_calls.fsync(handle->fd) == 0 ? 0 : errno);
        }
    }
    if (host_file_calls.close(handle->fd) != 0 && handle->written && error == 0) error = errno;
    dos_journal_detach(handle->file);
    dos_handle_release(request.bx);
    if (error != 0) return dos_fail(request, DOS_WRITE_FAULT);
    return 0;
}

int dos_service_delete(DosRequest& request) {
    NamedFile named;
    if (const uint8_t error = look_up(request, named, DOS_FILE_NOT_FOUND)) return dos_fail(request, error);
    if (!named.entry.exists) return dos_fail(request, DOS_FILE_NOT_FOUND);
    if ((named.target.type == HostFileType::DIRECTORY) || (is_data_file(named.target) && is_read_only(named.target))) {
        return dos_fail(request, DOS_ACCESS_DENIED);
    }
    // Handles still open on the file read what was gathered for it; one that
    // cannot be put out is their write fault.
    (void)dos_gather_put_out_file(named.target.device, named.target.inode);
    // Deleting is not undone: the name goes at once, and with it whatever
    // would undo the file's uncommitted changes.
    if (host_file_calls.unlink(named.path.text) != 0) return dos_fail_errno(request, errno, DosActivity::NAME);
    dos_journal_forget(named.target.device, named.target.inode);
    dos_blocks_forget_file(named.target.device, named.target.inode);
    if (const int error = dos_journal_sync_directory(named.path.text)) {
        return dos_fail_errno(request, error, DosActivity::NAME);
    }
    return 0;
}
