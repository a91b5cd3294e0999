// What keeps a data file whole: every change since the last commit point can
// be undone, by the FIO error report (rollback) or, after a kill, by the next
// start (recovery). A commit point makes the changes permanent: the close of
// a file written through that handle commits that file, a wait for a key and
// the end of the program commit every file.
//
// The journal knows the files that are open for writing or have changes not
// yet committed, one entry each. A change is announced before it is made;
// once this returns 0, what the change overwrites can be put back.
//
// The journal is a line of parts, each calling only those before it: the
// format of its files, the table of entries, the directory's lock, the
// putting back, these changes and commits, and the creates.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/journal/dos_journal_entries.h"
#include "platform/system/file_calls.h"

// The entry of a file opened for writing, found by its identity or made for
// it, held for one more handle. The entry, or -1 when the table is full.
int dos_journal_attach(const char* path, uint64_t device, uint64_t inode);
// One handle on the file was closed.
void dos_journal_detach(int file);

// Before bytes [from, to) of the file are written (to = INT64_MAX: cut away
// from from on) and before it grows, through fd (open for reading too when
// readable): the committed bytes go into the journal, which
// dos_journal_before_write puts on the device before the host write. 0 or
// errno; ENOSPC when the journal does not fit on the disk.
int dos_journal_before_change(int file, int fd, bool readable, int64_t from, int64_t to);

// Before the host writes count bytes at at into the file (count 0: sets its
// length to at), after dos_journal_before_change: the journal's stamp names
// the write, and the journal, with the records that protect it, is on the
// device. 0 or errno; the write is not made unless this returns 0.
int dos_journal_before_write(int file, int64_t at, const void* bytes, uint32_t count);

// True when a commit of the file failed: its data may not be on the device,
// so it takes no further change, and it is undone by the next rollback.
bool dos_journal_failed(int file);
// Marks the file so, when a write to it failed after its request had
// answered (gathered bytes) or its close could not finish.
void dos_journal_mark_failed(int file);


// What the drive keeps of a file beside the file itself, which undoing or
// committing a change must see to. The drive fills the table in
// (drive/journal_caches.cpp); the journal reaches the drive through it
// alone.
struct DosJournalCaches {
    // Puts out the bytes gathered for the file. 0, or errno: the file is then
    // marked failed.
    int (*put_out)(uint64_t device, uint64_t inode);
    // Forgets the bytes gathered for the file: what they change is undone.
    void (*drop_gathered)(uint64_t device, uint64_t inode);
    // Forgets what the drive has read of the file and reserved for it: the
    // file was put back, cut or replaced.
    void (*forget_held)(uint64_t device, uint64_t inode);
    // A descriptor of an open handle on the journal's entry, or -1.
    int (*descriptor_of)(int file);
    // The handles on the entry no longer reach its file: their further
    // writes are not journalled.
    void (*let_go)(int file);
};
extern const DosJournalCaches dos_journal_caches;

// Commits the file: its data, and the directory where its name appeared, on
// the device, then what would undo the change removed. 0 or errno; a failure
// leaves the change undoable and marks the file failed.
int dos_journal_commit(int file);
// Commits every file; a failure stays with its file. A file whose gathered
// bytes cannot be put out is undone instead, as it would be torn.
void dos_journal_commit_all();
// Undoes the file's changes since the last commit point, as below.
void dos_journal_rollback(int file);
// The file was deleted: what would undo its changes goes with it.
void dos_journal_forget(uint64_t device, uint64_t inode);
// Undoes every change since the last commit point. What cannot be undone now
// stays beside its file for the next start.
void dos_journal_rollback_all();
// The end of the program: commits every file, undoing those whose commit
// fails, and forgets everything (handles are closed by the caller).
void dos_journal_end();

// Before a handle on the file is closed, written or not: a new name whose
// flush it held goes to the device. 0 or errno; EIO for a file whose commit
// failed.
int dos_journal_before_close(int file);

// Before the first change since a commit point of the file at path: the
// lock of its directory, and, when this run has just taken it, what a run
// that has died since this one started left there put back. 0 or errno
// (EWOULDBLOCK: another run is changing files there).
int dos_journal_claim(const char* path);
