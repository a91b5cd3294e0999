// The one primitive through which every DOS request of the service goes.
#pragma once

#include "platform/dos_request.h"

// Issues the request; the registers as DOS left them are written back into
// it. Returns 0 on success, else DOS's error code 1-255.
int fio_doscall(DosRequest& request);

// AX of a request: function number in AH, sub-function in AL.
constexpr uint16_t fio_dos_ax(uint8_t function, uint8_t al = 0) {
    return static_cast<uint16_t>((function << 8) | al);
}
