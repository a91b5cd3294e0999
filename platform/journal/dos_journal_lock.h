// Runs that share a kit. A run holds the lock of a directory from its
// first change there until none of its changes there is pending: the
// commit point that makes them permanent, or the rollback that undoes them.
// The lock is the directory's own (flock on it, on Linux); where the file
// system gives none that holds between its machines (a network file
// system, and Windows) it is a lock file beside the files,
// DOS_LOCK_NAME, this user's own regular file with one name, which goes
// when its lock is let go. Another run that would change a file there
// meanwhile waits a moment and then fails with EWOULDBLOCK, a lock
// violation; a start puts back what a killed run left in a directory only
// while it holds the lock, so never what a live run holds.
#pragma once

#include <cstddef>

// The lock file, where one is needed.
inline constexpr char DOS_LOCK_NAME[] = "BREVANDOR+lock";

// How long a change waits for another run's lock.
constexpr int DOS_LOCK_WAIT_MS = 1000;
// How long a start waits for it before it leaves the directory as it is:
// long enough for the lock of a run that has just died to go.
constexpr int DOS_LOCK_START_WAIT_MS = 200;

// Takes the lock of the directory of path (its first directory_length
// bytes), waiting up to wait_ms for another run's. 0 with *newly set when
// this call took it, or when it was held already unset; EWOULDBLOCK when
// another run still holds it; another errno when no lock can be made there
// (a directory that cannot be written, where nothing can be changed).
int dos_journal_lock(const char* path, size_t directory_length, int wait_ms, bool* newly);

// Whether a failure to take a lock says that no lock file can be made in
// the directory (it is missing or cannot be written, or the disk is full):
// nothing can be changed there, and a run goes on without the lock, to meet
// the failure of its own request.
bool dos_journal_lock_impossible(int error);

// Lets go of the lock of every directory where no change is pending.
void dos_journal_unlock_idle();

