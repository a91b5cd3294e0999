#include "platform/drive/dos_gather.h"

#include <cerrno>
#include <cstring>

#include "platform/journal/dos_journal.h"
#include "platform/system/file_calls.h"
#include "platform/system/file_steps.h"

namespace {

// The most that one run holds: one host write.
constexpr uint32_t RUN_SIZE = 65536;
// A reservation starts at the block of the write that needs it and reaches
// this far, or as far again as the writes that followed one another up to
// it (up to RESERVE_AHEAD_MAX), so that a long run of writes costs a
// reservation each time it has doubled, and then one every 2 MB. What is
// reserved past the file's end is given back when it is closed, at a cost
// that grows with its size (a tmpfs clears every page of it first): 2 MB
// keeps that small beside the 2 MB of writes it saves a reservation for.
constexpr int64_t RESERVE_AHEAD = 262144;
constexpr int64_t RESERVE_AHEAD_MAX = 2097152;
// Space reserved past a file's end must be given back, which costs about as
// much as a hundred small writes: past the end, only writes that follow more
// than this much written in one go are gathered, so that a file of up to
// 64 KB is written without any.
constexpr int64_t GATHER_PAST_END_AFTER = 65536;
constexpr int64_t RESERVE_ALIGNMENT = 4096;

struct Run {
    DosHandle* handle;  // nullptr: no run
    int64_t start;
    uint32_t count;
    unsigned char bytes[RUN_SIZE];
};

Run run;

int64_t smaller(int64_t a, int64_t b) { return a < b ? a : b; }
int64_t larger(int64_t a, int64_t b) { return a > b ? a : b; }

bool same_file(const DosHandle& handle, uint64_t device, uint64_t inode) {
    return handle.device == device && handle.inode == inode;
}

// Makes sure that room for count bytes at from is reserved through the
// handle; *room tells whether it is. A host that will not reserve leaves the
// handle's writes to go straight from then on. 0, or the errno of a failed
// look at the file's length.
int reserve(DosHandle& handle, int64_t from, uint16_t count, bool* room) {
    const int64_t end = from + count;
    *room = from >= handle.run.reserved_from && end <= handle.run.reserved_to;
    if (*room || handle.run.reserve_refused) return 0;
    const int64_t limit = host_file_calls.file_size_limit();
    if (limit < 0) {
        handle.run.reserve_refused = true;
        return 0;
    }
    // Beyond the limit the write must meet it itself and come back short.
    if (end > limit) return 0;
    HostFileInfo info;
    if (host_file_calls.fstat(handle.fd, &info) != 0) return errno;
    const int64_t start = from - from % RESERVE_ALIGNMENT;
    const int64_t ahead = smaller(RESERVE_AHEAD_MAX, larger(RESERVE_AHEAD, from - handle.run.sequence_from));
    int64_t stop = smaller(limit, start + ahead);
    // Writes inside the file reserve no more than the file's own span.
    if (end <= info.size) stop = smaller(stop, info.size);
    int result;
    do {
        result = host_file_calls.reserve(handle.fd, start, stop - start);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        handle.run.reserve_refused = true;
        return 0;
    }
    handle.run.reserved_from = start;
    handle.run.reserved_to = stop;
    if (stop > info.size) handle.run.reserved_beyond = larger(handle.run.reserved_beyond, stop);
    *room = true;
    return 0;
}

}  // namespace

bool dos_gather_continues(const DosHandle& handle, uint16_t count) {
    return run.handle == &handle && handle.position == run.start + run.count &&
           run.count + count <= RUN_SIZE && handle.position + count <= handle.run.reserved_to;
}

int dos_gather_write(DosHandle& handle, const void* bytes, uint16_t count, bool* taken) {
    *taken = false;
    if (!dos_gather_continues(handle, count)) {
        // A run begins with a write that follows the handle's last one.
        if (run.handle != nullptr || handle.file < 0 || handle.run.write_end != handle.position) return 0;
        const bool past_end = handle.position + count > handle.length_seen;
        if (past_end && handle.position - handle.run.sequence_from <= GATHER_PAST_END_AFTER) return 0;
        bool room = false;
        if (const int error = reserve(handle, handle.position, count, &room)) return error;
        if (!room) return 0;
        run.handle = &handle;
        run.start = handle.position;
        run.count = 0;
    }
    std::memcpy(run.bytes + run.count, bytes, count);
    run.count += count;
    *taken = true;
    return 0;
}

void dos_gather_note_write_start(DosHandle& handle) {
    if (handle.run.write_end != handle.position) handle.run.sequence_from = handle.position;
}

void dos_gather_note_write_end(DosHandle& handle) { handle.run.write_end = handle.position; }

bool dos_gather_holds(uint64_t device, uint64_t inode) {
    return run.handle != nullptr && same_file(*run.handle, device, inode);
}

int dos_gather_put_out() {
    if (run.handle == nullptr) return 0;
    const DosHandle& handle = *run.handle;
    run.handle = nullptr;
    size_t done = 0;
    int error = dos_journal_before_write(handle.file, run.start, run.bytes, run.count);
    if (error == 0) error = file_write_at(handle.fd, run.bytes, run.count, run.start, &done);
    if (error == 0 && done < run.count) error = ENOSPC;
    if (error == 0) return 0;
    for (int i = 0; i < dos_handle_slots_end(); ++i) {
        DosHandle* other = dos_handle_in_slot(i);
        if (other != nullptr && same_file(*other, handle.device, handle.inode)) other->write_fault = true;
    }
    dos_journal_mark_failed(handle.file);
    return error;
}

int dos_gather_put_out_file(uint64_t device, uint64_t inode) {
    return dos_gather_holds(device, inode) ? dos_gather_put_out() : 0;
}

void dos_gather_drop(uint64_t device, uint64_t inode) {
    if (dos_gather_holds(device, inode)) run.handle = nullptr;
}

int dos_gather_give_back(DosHandle& handle) {
    if (handle.run.reserved_beyond == 0) return 0;
    const int64_t beyond = handle.run.reserved_beyond;
    handle.run.reserved_beyond = 0;
    HostFileInfo info;
    if (host_file_calls.fstat(handle.fd, &info) != 0) return errno;
    if (info.size >= beyond) return 0;
    // Cutting a file at its own length frees what was reserved past it.
    if (host_file_calls.ftruncate(handle.fd, info.size) != 0) return errno;
    dos_gather_forget_reserved(handle.device, handle.inode);
    return 0;
}

void dos_gather_forget_reserved(uint64_t device, uint64_t inode) {
    for (int i = 0; i < dos_handle_slots_end(); ++i) {
        DosHandle* handle = dos_handle_in_slot(i);
        if (handle == nullptr || !same_file(*handle, device, inode)) continue;
        handle->run.reserved_from = 0;
        handle->run.reserved_to = 0;
    }
}
