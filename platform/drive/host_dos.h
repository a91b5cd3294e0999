// The DOS file-handle services on a POSIX file system.
#pragma once

#include "platform/dos_request.h"

int host_dos_call(DosRequest& request);
// A commit point: every change made so far is made permanent. A file whose
// commit fails takes no further change; it is undone by the next rollback.
void host_dos_commit();
// Undoes every change since the last commit point, before a failure is
// reported.
void host_dos_rollback();
// Commits and closes every DOS handle still open, as DOS does at the end of
// a program; what cannot be committed is undone.
void host_dos_close_all();
