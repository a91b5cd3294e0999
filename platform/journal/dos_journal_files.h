// The journal's table of files, shared by its parts: the changes and
// commits (dos_journal.cpp), the creates (dos_journal_create.cpp) and the
// putting back (dos_journal_recover.cpp).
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

struct DosJournalFile {
    bool used = false;
    int handles = 0;                 // open handles on the file
    DosUndo undo = DosUndo::NOTHING;
    bool failed = false;             // a commit failed
    bool journal_synced = false;     // the journal, and its name, are on the device
    bool journal_named = false;      // the directory holding the journal's name was flushed
    uint64_t device = 0;
    uint64_t inode = 0;
    int journal_fd = -1;             // RESTORE_BYTES: open for reading and writing, else -1
    uint64_t nonce = 0;              // RESTORE_BYTES: the journal's own
    int64_t committed_length = 0;
    int64_t journal_end = 0;         // where the next record goes
    DosStamp stamp = {};             // RESTORE_BYTES: the journal's stamp
    int saved_count = 0;             // ranges of committed bytes in the journal, sorted
    DosSavedRange saved[DOS_JOURNAL_RANGE_COUNT] = {};
    uint64_t directory_device = 0;   // MADE_ASIDE: the directory it is made in
    uint64_t directory_inode = 0;
    char path[HOST_PATH_SIZE] = {};  // the name it has, or takes at its commit
};

extern DosJournalFile dos_journal_files[DOS_JOURNAL_FILE_COUNT];
// One past the highest entry in use: loops over the entries stop there.
int dos_journal_files_end();
// The path of a new file's name that its commit gave and whose directory is
// not flushed yet, or nullptr.
const char* dos_journal_unsettled_name();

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
// What a journal was found to be.
enum class DosReplay : uint8_t {
    PUT_BACK,    // the file is as the journal records it
    INCOMPLETE,  // shorter than its header: the change never began
    NOT_ITS,     // none of the kit's, or made for another file than the one there
};

// Puts the file at path back as its journal (open for reading) records it.
// At a start (judged), a stamped journal puts nothing back into a file its
// run never began to write, and none into one in a state that its run's
// writes do not explain (NOT_ITS): someone else has changed that file
// since. 0 or errno, and what the journal was.
int dos_journal_replay(int journal_fd, const char* path, bool judged, DosReplay* found);

// Forgets the directories already put back (the end of the program).
void dos_journal_forget_directories();
// Puts back every data file of the directory of path (its first
// directory_length bytes) that a killed run left changed; the caller holds
// the directory's lock. 0 or errno.
int dos_journal_sweep(const char* path, size_t directory_length);

