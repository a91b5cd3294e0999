// The DOS file-handle services, one per function number. Each answers like
// INT 21h: 0 with the results in the registers, or the DOS error code, also
// left in AX.
#pragma once

#include "platform/dos_request.h"

int dos_service_create(DosRequest& request);
int dos_service_open(DosRequest& request);
int dos_service_close(DosRequest& request);
int dos_service_delete(DosRequest& request);
int dos_service_read(DosRequest& request);
int dos_service_write(DosRequest& request);
int dos_service_seek(DosRequest& request);
// A write to DOS handle 4.
int dos_service_print(DosRequest& request);
