// Gathered writes. The record file service writes in DOS pieces of at most
// 512 bytes; a run of small writes that follow one another through one
// handle is collected here and handed to the host as one write.
//
// A DOS write still tells on the very request that the disk is full, so a
// run only takes bytes whose room is known to be there: space reserved for
// the file ahead of the writes (reserved, keeping the file's length) and
// below the file-size limit. Past the file's end a run begins only in a long
// stretch of writes, as the space reserved there and left unused is given
// back at the close. Any other write goes straight to the file.
// Only handles that the journal follows gather: bytes that a kill takes
// with it belong to a change that the next start undoes anyway.
//
// There is one run at a time. Whatever looks at a file's bytes or length (a
// read through any handle, a move to its end, a cut, a create over it, a
// delete, its commit) first puts the file's run out; a write that does not
// continue the run puts it out too. A run that cannot be put out marks every
// handle on its file with a write fault.
#pragma once

#include <cstdint>

#include "platform/drive/dos_handles.h"

// A write through the handle begins at its position, and has ended where
// its position now is: a write that begins where the last one ended
// continues their sequence.
void dos_gather_note_write_start(DosHandle& handle);
void dos_gather_note_write_end(DosHandle& handle);

// True when a write of count bytes at the handle's position continues the
// run, within the room reserved for it.
bool dos_gather_continues(const DosHandle& handle, uint16_t count);

// Takes a write of count bytes at the handle's position into the run when it
// may be gathered; *taken tells whether it was (else the caller writes it).
// The caller has put out any run that this write does not continue. 0, or
// the errno of a failed look at the file's length.
int dos_gather_write(DosHandle& handle, const void* bytes, uint16_t count, bool* taken);

// True when the run holds bytes of the file with this identity.
bool dos_gather_holds(uint64_t device, uint64_t inode);
// Writes the run to its file. 0, or the errno of the failed write: the run
// is gone either way, and on failure every handle on the file is marked with
// a write fault and the journal's entry of the file as failed.
int dos_gather_put_out();
// dos_gather_put_out when the run holds bytes of the file with this identity.
int dos_gather_put_out_file(uint64_t device, uint64_t inode);
// Forgets the run when it is on the file: what it holds is being undone.
void dos_gather_drop(uint64_t device, uint64_t inode);

// Gives back the space that the handle reserved beyond the file's end
// (none of the file's runs may be pending). 0 or errno.
int dos_gather_give_back(DosHandle& handle);
// The file was cut, replaced or put back: what its handles reserved may be
// gone.
void dos_gather_forget_reserved(uint64_t device, uint64_t inode);
