/*
 * Routes a call through a table indexed by operation code, marking every file slot free before the
 * very first one.
 */
#include "fio/fio.h"

#include <cstdint>

#include "fio/fio_initialised.h"
#include "fio/fio_operations.h"
#include "fio/fio_slots.h"

bool fio_initialised = false;

int fio_call(int op, const FioArg* args, int count) {
    if (!fio_initialised) {
        fio_initialised = true;
        fio_init();
    }
    // -1 becomes 65535 and is refused, but 65540 wraps to 4 and runs FIO_READ.
    const auto code = static_cast<uint16_t>(static_cast<unsigned>(op));
    if (code >= FIO_OPERATION_COUNT) return -1;
    return fio_operations[code](FioArgList{args, count});
}
