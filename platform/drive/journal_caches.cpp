// What the drive keeps beside each file, as the journal sees to it when it
// undoes or commits a change: the gathered writes, the blocks read, the
// space reserved, and the handles that follow the journal's entry.
#include "platform/drive/dos_blocks.h"
#include "platform/drive/dos_gather.h"
#include "platform/drive/dos_handles.h"
#include "platform/journal/dos_journal.h"

namespace {

void forget_held(uint64_t device, uint64_t inode) {
    dos_blocks_forget_file(device, inode);
    dos_gather_forget_reserved(device, inode);
}

int descriptor_of(int file) {
    for (int i = 0; i < dos_handle_slots_end(); ++i) {
        const DosHandle* handle = dos_handle_in_slot(i);
        if (handle != nullptr && handle->file == file) return handle->fd;
    }
    return -1;
}

void let_go(int file) {
    for (int i = 0; i < dos_handle_slots_end(); ++i) {
        DosHandle* handle = dos_handle_in_slot(i);
        if (handle != nullptr && handle->file == file) handle->file = -1;
    }
}

}  // namespace

constinit const DosJournalCaches dos_journal_caches = {
    dos_gather_put_out_file, dos_gather_drop, forget_held, descriptor_of, let_go,
};
