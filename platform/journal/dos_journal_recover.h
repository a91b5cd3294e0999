// Putting data files back: from a journal (the FIO error report's rollback
// and the next start), and from what a killed run left beside them. It
// reads the table of files and takes the directory's lock; the changes and
// commits call it, never the other way round.
#pragma once

#include <cstddef>
#include <cstdint>

// What a journal was found to be.
enum class DosReplay : uint8_t {
    PUT_BACK,    // the file is as the journal records it
    INCOMPLETE,  // shorter than its header: the change never began
    NOT_ITS,     // none of the kit's, or made for another file than the one there
};

// Puts the file at path back as its journal (open for reading) records it.
// At a start (judged), the journal's stamp puts nothing back into a file
// its run never began to write, and none into one in a state that its
// run's writes do not explain (NOT_ITS): someone else has changed that file
// since. 0 or errno, and what the journal was.
int dos_journal_replay(int journal_fd, const char* path, bool judged, DosReplay* found);

// Puts back every data file of the directory of path (its first
// directory_length bytes) that a killed run left changed; the caller holds
// the directory's lock. 0 or errno.
int dos_journal_sweep(const char* path, size_t directory_length);

// Before the name of path is looked up: puts back, once per run, the file
// it names if a killed run left it changed (its directory is the first
// directory_length bytes), under the directory's lock; while another run
// holds that lock, the file is left as it is. 0 or errno.
int dos_journal_recover(const char* path, size_t directory_length);

// Forgets the directories already put back (the end of the program).
void dos_journal_forget_directories();
