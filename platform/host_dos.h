// The DOS file-handle services on a POSIX file system.
#pragma once

#include "platform/dos_request.h"

int host_dos_call(DosRequest& request);
// Program start-up for the file services (signal dispositions).
void host_dos_start();
// Commits and closes every DOS handle still open, as DOS does at the end of
// a program.
void host_dos_close_all();
