// The journal's table of files, one entry for each file open for writing or
// with changes not yet committed, and the new name whose directory is not
// yet flushed. Every other part of the journal reads and fills them; this
// part calls none of them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/journal/dos_journal_format.h"
#include "platform/system/file_calls.h"

// How a file's change since the last commit point is undone.
enum class DosUndo : uint8_t {
    NOTHING,        // no change: the file is as committed
    MADE_ASIDE,     // a new file, made as NAME+part: its commit gives it the
                    // name (over the committed file, if any), an undo removes it
    RESTORE_BYTES,  // its journal holds the committed length and bytes
};

struct DosSavedRange {
    int64_t from;
    int64_t to;
};

constexpr int DOS_JOURNAL_FILE_COUNT = 40;
constexpr int DOS_JOURNAL_RANGE_COUNT = 64;
// A host path with a companion suffix.
constexpr int DOS_COMPANION_PATH_SIZE = HOST_PATH_SIZE + 16;

// Every field starts as zero, so that the table costs a program that never
// uses it nothing but its address space: a journal descriptor is open only
// while undo is RESTORE_BYTES.
struct DosJournalFile {
    bool used;
    int handles;                 // open handles on the file
    DosUndo undo;
    bool failed;                 // a commit failed
    bool journal_synced;         // the journal, and its name, are on the device
    bool journal_named;          // the directory holding the journal's name was flushed
    uint64_t device;
    uint64_t inode;
    int journal_fd;              // RESTORE_BYTES: open for reading and writing
    uint64_t nonce;              // RESTORE_BYTES: the journal's own
    int64_t committed_length;
    int64_t journal_end;         // where the next record goes
    DosStamp stamp;              // RESTORE_BYTES: the journal's stamp
    int saved_count;             // ranges of committed bytes in the journal, sorted
    DosSavedRange saved[DOS_JOURNAL_RANGE_COUNT];
    uint64_t directory_device;   // MADE_ASIDE: the directory it is made in
    uint64_t directory_inode;
    uint64_t replaced_inode;     // MADE_ASIDE: the file that stood under the name when it
                                 // was made (0: none); the commit replaces only it
    char path[HOST_PATH_SIZE];   // the name it has, or takes at its commit
};

extern DosJournalFile dos_journal_files[DOS_JOURNAL_FILE_COUNT];
// One past the highest entry in use: loops over the entries stop there.
int dos_journal_files_end();

// The suffix of the file beside a data file that undoes a change of this kind.
const char* dos_undo_suffix(DosUndo undo);
// A free entry for the file at path, all else cleared; -1 when none is free.
int dos_journal_new_entry(const char* path);
// Frees the entry once no handle holds it and nothing is to be undone.
void dos_journal_release_if_idle(int file);
// The entry with uncommitted changes to the file with this identity, or -1.
int dos_journal_pending(uint64_t device, uint64_t inode);
// True when any file has changes not yet committed.
bool dos_journal_any_pending();
// Forgets every entry and the name waiting (the end of the program).
void dos_journal_clear_entries();

// Whether the name is as a look-up found it: missing (inode 0), or the file
// of that inode. 0 when it is; EWOULDBLOCK when another run made or
// replaced it since, as a locked file is refused; another errno when the
// name cannot be looked at.
int dos_journal_name_as_found(const char* path, uint64_t inode);

// Whether two paths name files of the same directory, by their text.
bool dos_journal_same_directory(const char* a, const char* b);

// A name that a commit gave (a new file's rename) whose directory is not
// flushed yet. The flush is put off while a handle in the same directory is
// open for writing (its holder): that file's own flushes come next, and the
// first of them takes the name along, as a change of it needs its journal's
// name on the device. Every other flush, the holder's close and a commit
// point flush it first, so that no later change reaches the device before it.
//
// The name path now waits for the flush of its directory, held by holder.
void dos_journal_hold_name(int holder, const char* path);
// The holder of the name waiting, or -1 when none waits.
int dos_journal_name_holder();
// The path of the name waiting, or nullptr.
const char* dos_journal_unsettled_name();
// Flushes the directory of the name waiting. 0 or errno; on failure the
// name stays to be flushed.
int dos_journal_settle_names();
// Flushes the directory that holds path, and first any other directory
// where a commit gave a name that is not on the device yet. 0 or errno.
int dos_journal_sync_directory(const char* path);
