// Placeholder: every request is refused as an invalid function.
#include "platform/host_dos.h"

int host_dos_call(DosRequest& request) {
    request.ax = 1;
    return 1;
}

void host_dos_close_all() {}
