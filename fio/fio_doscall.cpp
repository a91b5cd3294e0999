#include "fio/fio_doscall.h"

#include "platform/host.h"

int fio_doscall(DosRequest& request) {
    const int result = host().dos_call(request);
    // Only the error code byte counts, as with AL after a failed INT 21h.
    return result == 0 ? 0 : (result & 0xFF);
}
