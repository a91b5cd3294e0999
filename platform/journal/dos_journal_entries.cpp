/*
 * Keeps the journal's table, where other parts know a file by its index: entries never move, so an
 * index holds until its entry is released. An entry is taken for a path, its identity and undo
 * state are filled in by the callers, and it becomes free again when neither handles nor changes
 * need it. Beside the table stands at most one name awaiting a directory flush, tied to its holder
 * by index, so releasing the holder also ends the wait.
 */
#include "platform/journal/dos_journal_entries.h"

#include <cerrno>
#include <cstring>

#include "platform/system/file_calls.h"
#include "platform/system/file_steps.h"

DosJournalFile dos_journal_files[DOS_JOURNAL_FILE_COUNT];

namespace {

// One past the highest entry in use: the loops over the entries stop there,
// so that a run touches only the entries it uses.
int files_end = 0;

// Only free entries at the top lower the end. With 0 and 2 in use the end is 3: freeing 2 brings
// it to 1, while freeing 0 first leaves it at 3.
void shrink_files_end() {
    while (files_end > 0 && !dos_journal_files[files_end - 1].used) --files_end;
}

struct UnsettledName {
    bool waiting;  // a name waits; holder and path tell which
    int holder;
    char path[HOST_PATH_SIZE];
};
UnsettledName unsettled;

}  // namespace

int dos_journal_files_end() { return files_end; }

const char* dos_undo_suffix(DosUndo undo) {
    switch (undo) {
    case DosUndo::MADE_ASIDE: return DOS_PART_SUFFIX;
    default: return DOS_JOURNAL_SUFFIX;
    }
}

int dos_journal_new_entry(const char* path) {
    for (int i = 0; i < DOS_JOURNAL_FILE_COUNT; ++i) {
        DosJournalFile& f = dos_journal_files[i];
        if (f.used) continue;
        std::memset(&f, 0, sizeof f);
        f.used = true;
        // Zero would be a valid descriptor, which a release would then close.
        f.journal_fd = -1;
        if (i >= files_end) files_end = i + 1;
        std::strncpy(f.path, path, sizeof f.path - 1);
        f.path[sizeof f.path - 1] = '\0';
        return i;
    }
    return -1;
}

void dos_journal_release_if_idle(int file) {
    DosJournalFile& f = dos_journal_files[file];
    if (f.handles > 0 || f.undo != DosUndo::NOTHING) return;
    if (f.journal_fd >= 0) host_file_calls.close(f.journal_fd);
    f.journal_fd = -1;
    f.used = false;
    shrink_files_end();
    // A holder let go of without its close (an undo, a delete): its name
    // waits no longer. A failure here is not told: only an undo or a delete,
    // which report their own, let a holder go so.
    if (unsettled.waiting && unsettled.holder == file) {
        // Cleared even if the flush fails, since the next new entry may reuse this index and would
        // pass for the holder.
        unsettled.waiting = false;
        (void)file_sync_parent(unsettled.path);
    }
}

int dos_journal_pending(uint64_t device, uint64_t inode) {
    for (int i = 0; i < files_end; ++i) {
        const DosJournalFile& f = dos_journal_files[i];
        if (f.used && f.undo != DosUndo::NOTHING && f.device == device && f.inode == inode) return i;
    }
    return -1;
}

bool dos_journal_any_pending() {
    for (int i = 0; i < files_end; ++i) {
        if (dos_journal_files[i].used && dos_journal_files[i].undo != DosUndo::NOTHING) return true;
    }
    return false;
}

void dos_journal_clear_entries() {
    for (int i = 0; i < files_end; ++i) {
        DosJournalFile& f = dos_journal_files[i];
        if (f.used && f.journal_fd >= 0) host_file_calls.close(f.journal_fd);
        f.journal_fd = -1;
        f.used = false;
    }
    files_end = 0;
    unsettled.waiting = false;
}

// Uses lstat, so a symbolic link is compared by its own inode, not its target's.
int dos_journal_name_as_found(const char* path, uint64_t inode) {
    HostFileInfo now;
    if (host_file_calls.lstat(path, &now) != 0) {
        if (errno != ENOENT) return errno;
        return inode == 0 ? 0 : EWOULDBLOCK;
    }
    return inode != 0 && now.inode == inode ? 0 : EWOULDBLOCK;
}

// A differing spelling of one directory gives false; dos_journal_sync_directory then merely
// flushes once more.
bool dos_journal_same_directory(const char* a, const char* b) {
    const char* a_slash = std::strrchr(a, '/');
    const char* b_slash = std::strrchr(b, '/');
    if (a_slash == nullptr || b_slash == nullptr) return a_slash == b_slash;
    return a_slash - a == b_slash - b && std::memcmp(a, b, static_cast<size_t>(a_slash - a)) == 0;
}

void dos_journal_hold_name(int holder, const char* path) {
    unsettled.waiting = true;
    unsettled.holder = holder;
    // Copies the whole array, so path must point to HOST_PATH_SIZE readable bytes, as an entry's
    // path does. A name already waiting is overwritten unflushed.
    std::memcpy(unsettled.path, path, sizeof unsettled.path);
}

int dos_journal_name_holder() { return unsettled.waiting ? unsettled.holder : -1; }

const char* dos_journal_unsettled_name() { return unsettled.waiting ? unsettled.path : nullptr; }

int dos_journal_settle_names() {
    if (!unsettled.waiting) return 0;
    if (const int error = file_sync_parent(unsettled.path)) return error;
    unsettled.waiting = false;
    return 0;
}

int dos_journal_sync_directory(const char* path) {
    // A name waiting in the same directory needs no flush of its own: the one below covers both.
    if (unsettled.waiting && !dos_journal_same_directory(unsettled.path, path)) {
        if (const int error = dos_journal_settle_names()) return error;
    }
    if (const int error = file_sync_parent(path)) return error;
    unsettled.waiting = false;
    return 0;
}
