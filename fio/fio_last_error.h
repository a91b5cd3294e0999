// The last-error word of the DOS-level file steps. A step that fails returns
// -1 and leaves here either DOS's error code (1-255) or an internal code.
#pragma once

#include <cstdint>

enum : int16_t {
    FIO_SHORT_TRANSFER = -5,  // DOS moved fewer bytes than a piece asked for
    FIO_BAD_HANDLE = -12,     // the handle names no open slot
    FIO_NO_SLOT = -13,        // every slot of the file table is in use
};

extern int16_t fio_last_error;
