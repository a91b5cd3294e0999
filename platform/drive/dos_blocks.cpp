#include "platform/drive/dos_blocks.h"

#include <cerrno>
#include <cstring>

#include "platform/system/file_calls.h"
#include "platform/system/file_steps.h"

namespace {

// One host read of the block that holds the handle's position. A read that
// comes back short has met the end of the file, which then lies inside the
// block until a write drops it.
int load_block(DosHandle& handle) {
    const int64_t start = handle.position - handle.position % DOS_BLOCK_SIZE;
    handle.block.valid = false;
    int64_t got;
    do {
        got = host_file_calls.pread(handle.fd, handle.block.bytes, DOS_BLOCK_SIZE, start);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return errno;
    handle.block.valid = true;
    handle.block.start = start;
    handle.block.count = static_cast<uint16_t>(got);
    return 0;
}

// The bytes the block holds at the position, or 0.
int64_t held_at_position(const DosHandle& handle) {
    if (!handle.block.valid || handle.position < handle.block.start) return 0;
    const int64_t into = handle.position - handle.block.start;
    return into < handle.block.count ? handle.block.count - into : 0;
}

// True when the block tells that the file ends before the position: it was
// read short, and the position lies in its span past its bytes.
bool ended_before_position(const DosHandle& handle) {
    if (!handle.block.valid || handle.block.count == DOS_BLOCK_SIZE) return false;
    const int64_t into = handle.position - handle.block.start;
    return into >= handle.block.count && into < DOS_BLOCK_SIZE;
}

}  // namespace

int dos_block_read(DosHandle& handle, unsigned char* bytes, uint16_t count, uint16_t* done) {
    *done = 0;
    bool loaded = false;  // the block was read for this position already
    while (*done < count) {
        const uint16_t wanted = static_cast<uint16_t>(count - *done);
        const int64_t held = held_at_position(handle);
        if (held > 0) {
            const uint16_t n = held < wanted ? static_cast<uint16_t>(held) : wanted;
            std::memcpy(bytes + *done, handle.block.bytes + (handle.position - handle.block.start), n);
            handle.position += n;
            *done = static_cast<uint16_t>(*done + n);
            loaded = false;
            continue;
        }
        if (loaded || ended_before_position(handle)) break;  // the end of the file
        if (wanted >= DOS_BLOCK_SIZE) {
            // A large read goes straight to the caller's buffer.
            size_t got = 0;
            const int error = file_read_at(handle.fd, bytes + *done, wanted, handle.position, &got);
            handle.position += static_cast<int64_t>(got);
            *done = static_cast<uint16_t>(*done + got);
            if (error != 0) return error;
            break;
        }
        if (const int error = load_block(handle)) return error;
        loaded = true;
    }
    return 0;
}

void dos_blocks_forget(uint64_t device, uint64_t inode, int64_t from, int64_t to) {
    for (int i = 0; i < dos_handle_slots_end(); ++i) {
        DosHandle* handle = dos_handle_in_slot(i);
        if (handle == nullptr || !handle->block.valid) continue;
        if (handle->device != device || handle->inode != inode) continue;
        const int64_t block_end = handle->block.start + DOS_BLOCK_SIZE;
        if (from < block_end && to > handle->block.start) handle->block.valid = false;
    }
}

void dos_blocks_forget_file(uint64_t device, uint64_t inode) {
    dos_blocks_forget(device, inode, 0, INT64_MAX);
}
