// Read, write and move pointer on open handles. The host keeps each
// handle's file pointer itself: moving it costs no host call, and reads and
// writes go to the file at that position. Small writes that follow one
// another are gathered (dos_gather.h); whatever looks at the file puts them
// out first.
#include <cerrno>
#include <cstdint>

#include "platform/drive/dos_blocks.h"
#include "platform/drive/dos_errors.h"
#include "platform/drive/dos_gather.h"
#include "platform/drive/dos_handles.h"
#include "platform/journal/dos_journal.h"
#include "platform/drive/host_dos_services.h"
#include "platform/system/file_calls.h"
#include "platform/system/file_steps.h"

namespace {

// Through a handle the journal does not follow (one whose file was undone
// under it) a change is just made.
int before_change(const DosHandle& handle, int64_t from, int64_t to) {
    if (handle.file < 0) return 0;
    return dos_journal_before_change(handle.file, handle.fd, handle.readable, from, to);
}

// A write that the handle may not make: the DOS error, or 0.
uint8_t refusal(const DosHandle& handle) {
    if (handle.write_fault) return DOS_WRITE_FAULT;
    if (!handle.writable) return DOS_ACCESS_DENIED;
    // A file whose commit failed takes nothing more until it is undone.
    if (dos_journal_failed(handle.file)) return DOS_WRITE_FAULT;
    return 0;
}

// A write of no bytes sets the file's length to the current position: it
// cuts the file there or extends it up to there.
int set_length_here(DosRequest& request, DosHandle& handle) {
    // A handle opened for reading only has nothing to set.
    if (!handle.writable && !handle.read_only_fallback) {
        request.ax = 0;
        return 0;
    }
    if (const uint8_t refused = refusal(handle)) return dos_fail(request, refused);
    // What was gathered before the cut goes in first.
    if (dos_gather_put_out_file(handle.device, handle.inode) != 0) return dos_fail(request, DOS_WRITE_FAULT);
    const int error = before_change(handle, handle.position, INT64_MAX);
    // A journal that does not fit leaves the length as it was, as a full disk does.
    if (error != 0 && !dos_disk_full(error)) return dos_fail_errno(request, error, DosActivity::WRITE);
    handle.written = true;
    if (error == 0) {
        if (const int stamped = dos_journal_before_write(handle.file, handle.position, nullptr, 0)) {
            return dos_fail_errno(request, stamped, DosActivity::WRITE);
        }
        if (host_file_calls.ftruncate(handle.fd, handle.position) != 0 && !dos_disk_full(errno)) {
            return dos_fail_errno(request, errno, DosActivity::WRITE);
        }
        dos_blocks_forget_file(handle.device, handle.inode);
        dos_gather_forget_reserved(handle.device, handle.inode);
        handle.length_seen = handle.position;
    }
    request.ax = 0;
    return 0;
}

// Makes way for a write that does not continue the run: the run goes out.
// Its failure is this request's when the run was on the same file; one on
// another file is left to that file's next use. 0 or the DOS error.
uint8_t put_out_before(const DosHandle& handle, uint16_t count) {
    if (dos_gather_continues(handle, count)) return 0;
    const bool own = dos_gather_holds(handle.device, handle.inode);
    return dos_gather_put_out() != 0 && own ? DOS_WRITE_FAULT : 0;
}

}  // namespace

int dos_service_read(DosRequest& request) {
    DosHandle* handle = dos_handle(request.bx);
    if (handle == nullptr) return dos_fail(request, DOS_INVALID_HANDLE);
    if (request.cx == 0) {
        request.ax = 0;
        return 0;
    }
    if (request.data == nullptr) return dos_fail(request, DOS_GENERAL_FAILURE);
    if (handle->write_fault) return dos_fail(request, DOS_WRITE_FAULT);
    if (!handle->readable) return dos_fail(request, DOS_ACCESS_DENIED);
    // A read sees every byte written, through whichever handle.
    if (dos_gather_put_out_file(handle->device, handle->inode) != 0) return dos_fail(request, DOS_WRITE_FAULT);
    uint16_t done = 0;
    const int error = dos_block_read(*handle, static_cast<unsigned char*>(request.data), request.cx, &done);
    if (error != 0) return dos_fail_errno(request, error, DosActivity::READ);
    request.ax = done;
    return 0;
}

int dos_service_write(DosRequest& request) {
    if (request.bx == DOS_PRINTER_HANDLE) return dos_service_print(request);
    DosHandle* handle = dos_handle(request.bx);
    if (handle == nullptr) return dos_fail(request, DOS_INVALID_HANDLE);
    if (request.cx == 0) return set_length_here(request, *handle);
    if (request.data == nullptr) return dos_fail(request, DOS_GENERAL_FAILURE);
    if (const uint8_t refused = refusal(*handle)) return dos_fail(request, refused);
    const int64_t from = handle->position;
    // No DOS file reaches 4 GB: what would go past its largest length does
    // not go in, as on a full disk.
    const int64_t room = from < DOS_FILE_SIZE_LIMIT - 1 ? DOS_FILE_SIZE_LIMIT - 1 - from : 0;
    const auto count = static_cast<uint16_t>(room < request.cx ? room : request.cx);
    if (count == 0) {
        request.ax = 0;
        return 0;
    }
    if (const uint8_t failed = put_out_before(*handle, count)) return dos_fail(request, failed);

    const int64_t to = from + count;
    dos_gather_note_write_start(*handle);
    int error = before_change(*handle, from, to);
    // Without room for the journal nothing is written: a full disk.
    if (error != 0 && !dos_disk_full(error)) return dos_fail_errno(request, error, DosActivity::WRITE);
    size_t done = 0;
    if (error == 0) {
        handle->written = true;
        bool gathered = false;
        error = dos_gather_write(*handle, request.data, count, &gathered);
        if (gathered) {
            done = count;
        } else if (error == 0) {
            error = dos_journal_before_write(handle->file, from, request.data, count);
            if (error == 0) error = file_write_at(handle->fd, request.data, count, from, &done);
        }
        dos_blocks_forget(handle->device, handle->inode, from, to);
        handle->position += static_cast<int64_t>(done);
        dos_gather_note_write_end(*handle);
        if (handle->position > handle->length_seen) handle->length_seen = handle->position;
    }
    // A full disk is no error: the count tells what went in, as on DOS.
    if (error != 0 && !dos_disk_full(error)) return dos_fail_errno(request, error, DosActivity::WRITE);
    request.ax = static_cast<uint16_t>(done);
    return 0;
}

int dos_service_seek(DosRequest& request) {
    const auto origin = static_cast<uint8_t>(request.ax & 0xFF);
    if (origin > 2) return dos_fail(request, DOS_INVALID_FUNCTION);
    DosHandle* handle = dos_handle(request.bx);
    if (handle == nullptr) return dos_fail(request, DOS_INVALID_HANDLE);
    if (handle->write_fault) return dos_fail(request, DOS_WRITE_FAULT);
    const uint32_t bits_given = (static_cast<uint32_t>(request.cx) << 16) | request.dx;
    // From the start CX:DX is a position, 0 to 4 GB - 1; from the current
    // position or the end, a distance either way.
    const int64_t offset = origin == 0 ? int64_t{bits_given} : int64_t{static_cast<int32_t>(bits_given)};
    int64_t base = 0;
    if (origin == 1) {
        base = handle->position;
    } else if (origin == 2) {
        // The end lies past whatever was gathered.
        if (dos_gather_put_out_file(handle->device, handle->inode) != 0) return dos_fail(request, DOS_WRITE_FAULT);
        HostFileInfo info;
        if (host_file_calls.fstat(handle->fd, &info) != 0) {
            return dos_fail_errno(request, errno, DosActivity::OTHER);
        }
        base = info.size;
        handle->length_seen = info.size;
    }
    const int64_t position = base + offset;
    // Before the start of the file.
    if (position < 0) return dos_fail(request, DOS_GENERAL_FAILURE);
    handle->position = position;
    // DOS positions are 32 bits wide.
    const auto bits = static_cast<uint32_t>(static_cast<uint64_t>(position));
    request.ax = static_cast<uint16_t>(bits & 0xFFFFu);
    request.dx = static_cast<uint16_t>(bits >> 16);
    return 0;
}
