#include "platform/journal/dos_journal.h"

#include <cerrno>
#include <cstring>

#include "platform/journal/dos_journal_entries.h"
#include "platform/journal/dos_journal_format.h"
#include "platform/journal/dos_journal_lock.h"
#include "platform/journal/dos_journal_recover.h"
#include "platform/system/file_calls.h"
#include "platform/system/file_steps.h"

namespace {

// A change saves the committed bytes from the block it begins in up to this
// many bytes further (or its end, or the file's), so that a run of small
// writes costs one journal record and one flush.
constexpr int64_t SAVE_AHEAD = 65536;
constexpr int64_t SAVE_ALIGNMENT = 4096;

int64_t smaller(int64_t a, int64_t b) { return a < b ? a : b; }
int64_t larger(int64_t a, int64_t b) { return a > b ? a : b; }

// The handles on the file no longer reach it (it was removed or set aside
// under them, or is left to the next start).
void let_go_of_handles(int file) {
    dos_journal_caches.let_go(file);
    dos_journal_files[file].handles = 0;
}

void close_journal(DosJournalFile& f) {
    if (f.journal_fd >= 0) host_file_calls.close(f.journal_fd);
    f.journal_fd = -1;
}

void clear_change(DosJournalFile& f) {
    close_journal(f);
    f.undo = DosUndo::NOTHING;
    f.failed = false;
    f.saved_count = 0;
}

int unlink_existing(const char* path) {
    return host_file_calls.unlink(path) == 0 || errno == ENOENT ? 0 : errno;
}

// Removes the data file's companion of that suffix, when it is there.
int unlink_companion(const char* path, const char* suffix) {
    char companion[DOS_COMPANION_PATH_SIZE];
    if (!dos_journal_companion(path, suffix, companion, sizeof companion)) return ENAMETOOLONG;
    return unlink_existing(companion);
}

// The journal's header, for a file with committed bytes.
int start_journal(DosJournalFile& f, int fd) {
    HostFileInfo info;
    if (host_file_calls.fstat(fd, &info) != 0) return errno;
    char journal[DOS_COMPANION_PATH_SIZE];
    if (!dos_journal_companion(f.path, DOS_JOURNAL_SUFFIX, journal, sizeof journal)) return ENAMETOOLONG;
    const int journal_fd = file_open_above_console(journal, HOST_OPEN_READ_WRITE | HOST_OPEN_CREATE | HOST_OPEN_EXCLUSIVE,
                                                    (info.permissions & 0666) | 0600);
    if (journal_fd < 0) return errno;
    // The header, and a stamp that names no write yet.
    unsigned char header[DOS_STAMPED_RECORDS_AT];
    const uint64_t nonce = host_file_calls.nonce();
    dos_journal_put_header(header, info.size, {info.device, info.inode, nonce});
    dos_journal_stamp_start(f.stamp, info.size);
    dos_journal_put_stamp(header + DOS_JOURNAL_HEADER_SIZE, nonce, f.stamp);
    size_t done = 0;
    int error = file_write_at(journal_fd, header, sizeof header, 0, &done);
    if (error == 0 && done < sizeof header) error = ENOSPC;
    if (error != 0) {
        host_file_calls.close(journal_fd);
        host_file_calls.unlink(journal);
        return error;
    }
    f.journal_fd = journal_fd;
    f.nonce = nonce;
    f.undo = DosUndo::RESTORE_BYTES;
    f.committed_length = info.size;
    f.journal_end = DOS_STAMPED_RECORDS_AT;
    f.journal_synced = false;
    f.journal_named = false;
    f.saved_count = 0;
    return 0;
}

// Appends records of the committed bytes [from, to) to the journal. A record
// that did not go in whole is written over by the next one.
int save_bytes(DosJournalFile& f, int read_fd, int64_t from, int64_t to) {
    for (int64_t at = from; at < to;) {
        const auto wanted = static_cast<size_t>(smaller(to - at, DOS_JOURNAL_RECORD_MAX));
        size_t got = 0;
        int error = file_read_at(read_fd, dos_journal_buffer + DOS_JOURNAL_RECORD_HEADER_SIZE,
                                  wanted, at, &got);
        if (error != 0) return error;
        if (got == 0) return 0;  // cut shorter meanwhile: nothing more to keep
        dos_journal_put_record_header(f.nonce, at, static_cast<uint32_t>(got));
        const size_t record = DOS_JOURNAL_RECORD_HEADER_SIZE + got;
        size_t done = 0;
        error = file_write_at(f.journal_fd, dos_journal_buffer, record, f.journal_end, &done);
        if (error == 0 && done < record) error = ENOSPC;
        if (error != 0) return error;
        f.journal_end += static_cast<int64_t>(record);
        f.journal_synced = false;
        at += static_cast<int64_t>(got);
    }
    return 0;
}

// Records [from, to) as saved, merging it with the ranges it meets.
void mark_saved(DosJournalFile& f, int64_t from, int64_t to) {
    int kept = 0;
    for (int i = 0; i < f.saved_count; ++i) {
        const DosSavedRange r = f.saved[i];
        if (r.to < from || r.from > to) {
            f.saved[kept++] = r;
        } else {
            from = smaller(from, r.from);
            to = larger(to, r.to);
        }
    }
    int at = kept;
    while (at > 0 && f.saved[at - 1].from > from) {
        f.saved[at] = f.saved[at - 1];
        --at;
    }
    f.saved[at] = {from, to};
    f.saved_count = kept + 1;
}

// Saves what [from, to) holds of the committed bytes that is not saved yet.
int save_missing(DosJournalFile& f, int read_fd, int64_t from, int64_t to) {
    int64_t cursor = from;
    for (int i = 0; i < f.saved_count && cursor < to; ++i) {
        const DosSavedRange r = f.saved[i];
        if (r.to <= cursor) continue;
        if (r.from >= to) break;
        if (r.from > cursor) {
            if (const int error = save_bytes(f, read_fd, cursor, r.from)) return error;
        }
        cursor = r.to;
    }
    if (cursor < to) return save_bytes(f, read_fd, cursor, to);
    return 0;
}

// Journal and its name on the device before the change it protects.
int sync_journal(DosJournalFile& f) {
    if (!f.journal_synced) {
        if (host_file_calls.fsync(f.journal_fd) != 0) return errno;
        f.journal_synced = true;
    }
    if (!f.journal_named) {
        if (const int error = dos_journal_sync_directory(f.path)) return error;
        f.journal_named = true;
    }
    return dos_journal_settle_names();
}

// Removes what would undo the committed change.
int remove_undo(const DosJournalFile& f) { return unlink_companion(f.path, dos_undo_suffix(f.undo)); }

// Another handle open for writing in the directory of the file, to hold the
// flush of its new name; -1 when there is none.
int holder_for(int file) {
    for (int i = 0; i < dos_journal_files_end(); ++i) {
        const DosJournalFile& f = dos_journal_files[i];
        if (i != file && f.used && f.handles > 0 && !f.failed &&
            dos_journal_same_directory(f.path, dos_journal_files[file].path)) {
            return i;
        }
    }
    return -1;
}

// The new file takes its name: its data are on the device already. The
// directory is flushed now, or with the holder's next flush.
int give_name(int file) {
    const DosJournalFile& f = dos_journal_files[file];
    char part[DOS_COMPANION_PATH_SIZE];
    if (!dos_journal_companion(f.path, DOS_PART_SUFFIX, part, sizeof part)) return ENAMETOOLONG;
    // A name of another directory waiting goes to the device first.
    const char* waiting = dos_journal_unsettled_name();
    if (waiting != nullptr && !dos_journal_same_directory(waiting, f.path)) {
        if (const int error = dos_journal_settle_names()) return error;
    }
    // Only over what the create found: a name another process made or
    // replaced since is not this run's to take, and its file stays.
    if (const int error = dos_journal_name_as_found(f.path, f.replaced_inode)) return error;
    if (host_file_calls.rename(part, f.path) != 0) return errno;
    const int holder = holder_for(file);
    if (holder < 0) return dos_journal_sync_directory(f.path);
    dos_journal_hold_name(holder, f.path);
    return 0;
}

}  // namespace

void dos_journal_rollback(int file) {
    if (file < 0) return;
    DosJournalFile& f = dos_journal_files[file];
    // What was gathered for the file is undone with the rest.
    dos_journal_caches.drop_gathered(f.device, f.inode);
    if (f.undo == DosUndo::NOTHING) {
        f.failed = false;
        return;
    }
    dos_journal_caches.forget_held(f.device, f.inode);
    char companion[DOS_COMPANION_PATH_SIZE];
    int error = dos_journal_companion(f.path, dos_undo_suffix(f.undo), companion, sizeof companion)
                    ? 0
                    : ENAMETOOLONG;
    if (error == 0) {
        switch (f.undo) {
        case DosUndo::MADE_ASIDE:
            // Not flushed: a part that comes back after a cut only goes.
            error = unlink_existing(companion);
            break;
        case DosUndo::RESTORE_BYTES: {
            DosReplay found = DosReplay::PUT_BACK;
            error = dos_journal_replay(f.journal_fd, f.path, false, &found);
            // A file replaced under the run is not put back, and its journal
            // stays for whoever looks into it.
            if (error == 0 && found != DosReplay::NOT_ITS) error = unlink_existing(companion);
            break;
        }
        case DosUndo::NOTHING:
            break;
        }
    }
    // Not flushed: what is undone here may come back only to be undone again.
    // A file removed is gone for its handles; one that could not be put back
    // is left to the next start.
    if (error != 0 || f.undo != DosUndo::RESTORE_BYTES) let_go_of_handles(file);
    clear_change(f);
    dos_journal_release_if_idle(file);
}

void dos_journal_forget(uint64_t device, uint64_t inode) {
    for (int i = 0; i < dos_journal_files_end(); ++i) {
        DosJournalFile& f = dos_journal_files[i];
        if (!f.used || f.device != device || f.inode != inode) continue;
        // Left behind, it would only bring back the state of the last commit.
        if (f.undo != DosUndo::NOTHING) (void)remove_undo(f);
        let_go_of_handles(i);
        clear_change(f);
        dos_journal_release_if_idle(i);
    }
}

int dos_journal_attach(const char* path, uint64_t device, uint64_t inode) {
    for (int i = 0; i < dos_journal_files_end(); ++i) {
        DosJournalFile& f = dos_journal_files[i];
        if (f.used && f.device == device && f.inode == inode) {
            ++f.handles;
            return i;
        }
    }
    const int file = dos_journal_new_entry(path);
    if (file < 0) return -1;
    dos_journal_files[file].device = device;
    dos_journal_files[file].inode = inode;
    dos_journal_files[file].handles = 1;
    return file;
}

void dos_journal_detach(int file) {
    if (file < 0) return;
    DosJournalFile& f = dos_journal_files[file];
    if (f.handles > 0) --f.handles;
    dos_journal_release_if_idle(file);
}

int dos_journal_before_change(int file, int fd, bool readable, int64_t from, int64_t to) {
    DosJournalFile& f = dos_journal_files[file];
    if (f.failed) return EIO;
    // A file made since the last commit point is undone whole.
    if (f.undo == DosUndo::MADE_ASIDE) return 0;
    if (f.undo == DosUndo::NOTHING) {
        if (const int error = dos_journal_claim(f.path)) return error;
        if (const int error = start_journal(f, fd)) return error;
    }
    from = larger(from, 0);
    to = smaller(to, f.committed_length);
    if (from < to) {
        const int64_t start = from - from % SAVE_ALIGNMENT;
        const int64_t end = smaller(f.committed_length, larger(to, start + SAVE_AHEAD));
        if (f.saved_count == DOS_JOURNAL_RANGE_COUNT) return ENOMEM;
        int read_fd = fd;
        if (!readable) {
            read_fd = file_open_above_console(f.path, HOST_OPEN_READ, 0);
            if (read_fd < 0) return errno;
        }
        const int error = save_missing(f, read_fd, start, end);
        if (!readable) host_file_calls.close(read_fd);
        if (error != 0) return error;
        mark_saved(f, start, end);
    }
    return 0;
}

int dos_journal_before_write(int file, int64_t at, const void* bytes, uint32_t count) {
    if (file < 0) return 0;
    DosJournalFile& f = dos_journal_files[file];
    if (f.undo != DosUndo::RESTORE_BYTES) return 0;
    dos_journal_stamp_write(f.stamp, f.committed_length, at, static_cast<const unsigned char*>(bytes), count);
    unsigned char written[DOS_STAMP_SIZE];
    dos_journal_put_stamp(written, f.nonce, f.stamp);
    size_t done = 0;
    int error = file_write_at(f.journal_fd, written, sizeof written, DOS_JOURNAL_HEADER_SIZE, &done);
    if (error == 0 && done < sizeof written) error = ENOSPC;
    if (error != 0) return error;
    f.journal_synced = false;
    return sync_journal(f);
}

bool dos_journal_failed(int file) { return file >= 0 && dos_journal_files[file].failed; }

void dos_journal_mark_failed(int file) {
    if (file >= 0) dos_journal_files[file].failed = true;
}

namespace {

// Makes the file's change permanent: its data on the device, then what
// would undo it removed (a new file takes its name) and that flushed. 0 or
// errno.
int make_permanent(int file) {
    DosJournalFile& f = dos_journal_files[file];
    int fd = dos_journal_caches.descriptor_of(file);
    const bool own_fd = fd < 0;
    if (own_fd) {
        char part[DOS_COMPANION_PATH_SIZE];
        const bool aside = f.undo == DosUndo::MADE_ASIDE;
        if (aside && !dos_journal_companion(f.path, DOS_PART_SUFFIX, part, sizeof part)) return ENAMETOOLONG;
        fd = file_open_above_console(aside ? part : f.path, HOST_OPEN_READ, 0);
    }
    int error = fd < 0 ? errno : 0;
    if (error == 0 && host_file_calls.fsync(fd) != 0) error = errno;
    if (own_fd && fd >= 0) host_file_calls.close(fd);
    if (error != 0) return error;
    if (f.undo == DosUndo::MADE_ASIDE) return give_name(file);
    // The change went to the file that has the name: one that another put
    // in its place meanwhile has none of it, and the commit is a fault.
    HostFileInfo named;
    if (host_file_calls.stat(f.path, &named) != 0 || named.inode != f.inode || named.device != f.device) return EIO;
    if (const int removed = remove_undo(f)) return removed;
    return dos_journal_sync_directory(f.path);
}

// The change stays as it is, whether or not its commit went through: what
// would undo it is removed. A removal that fails is tried once more, as the
// failure may be of the moment; a journal that still cannot be removed is
// emptied, which makes it incomplete, so that it puts nothing back.
void keep_change(int file) {
    DosJournalFile& f = dos_journal_files[file];
    const bool removed = remove_undo(f) == 0 || remove_undo(f) == 0;
    if (!removed && f.journal_fd >= 0) (void)host_file_calls.ftruncate(f.journal_fd, 0);
    clear_change(f);
}

}  // namespace

int dos_journal_commit(int file) {
    DosJournalFile& f = dos_journal_files[file];
    if (f.failed) return EIO;
    // Gathered bytes are in the file before it is flushed.
    if (const int error = dos_journal_caches.put_out(f.device, f.inode)) return error;
    if (f.undo == DosUndo::NOTHING) return 0;
    const int error = make_permanent(file);
    if (error != 0) {
        // Left undoable: the failure is reported, and the report undoes it.
        f.failed = true;
        return error;
    }
    clear_change(f);
    dos_journal_release_if_idle(file);
    dos_journal_unlock_idle();
    return 0;
}

void dos_journal_commit_all() {
    for (int i = 0; i < dos_journal_files_end(); ++i) {
        DosJournalFile& f = dos_journal_files[i];
        if (!f.used || f.failed || f.undo == DosUndo::NOTHING) continue;
        if (dos_journal_caches.put_out(f.device, f.inode) != 0) {
            // Part of the change may be missing from the file: it is put back
            // as committed rather than left torn, and its next use reports
            // the failure.
            dos_journal_rollback(i);
            if (f.used) f.failed = true;
            continue;
        }
        if (make_permanent(i) == 0) {
            clear_change(f);
        } else {
            // The prompt that follows shows the change as made: it stays, and
            // the file takes nothing more, so that its next use reports the
            // failure.
            keep_change(i);
            f.failed = true;
        }
        dos_journal_release_if_idle(i);
    }
    // What the prompt shows as made is on the device; a name that cannot be
    // flushed fails its holder, whose next use reports it.
    const int holder = dos_journal_name_holder();
    if (dos_journal_settle_names() != 0 && holder >= 0) dos_journal_files[holder].failed = true;
    dos_journal_unlock_idle();
}

void dos_journal_rollback_all() {
    for (int i = 0; i < dos_journal_files_end(); ++i) {
        if (dos_journal_files[i].used) dos_journal_rollback(i);
    }
    dos_journal_unlock_idle();
}

void dos_journal_end() {
    for (int i = 0; i < dos_journal_files_end(); ++i) {
        DosJournalFile& f = dos_journal_files[i];
        if (!f.used) continue;
        if (f.undo != DosUndo::NOTHING && dos_journal_commit(i) != 0) dos_journal_rollback(i);
    }
    (void)dos_journal_settle_names();
    dos_journal_clear_entries();
    dos_journal_unlock_idle();
    dos_journal_forget_directories();
}

int dos_journal_before_close(int file) {
    if (file < 0) return 0;
    // A file whose commit, or the name it held, failed at a wait for a key:
    // its close tells, written or not.
    if (dos_journal_files[file].failed) return EIO;
    if (dos_journal_name_holder() != file) return 0;
    if (const int error = dos_journal_settle_names()) return error;
    dos_journal_unlock_idle();
    return 0;
}

int dos_journal_claim(const char* path) {
    const char* slash = std::strrchr(path, '/');
    const size_t directory_length = slash != nullptr ? static_cast<size_t>(slash - path) : 0;
    bool newly = false;
    const int error = dos_journal_lock(path, directory_length, DOS_LOCK_WAIT_MS, &newly);
    if (error != 0) return dos_journal_lock_impossible(error) ? 0 : error;
    return newly ? dos_journal_sweep(path, directory_length) : 0;
}
