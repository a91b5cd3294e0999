/*
 * Tests the shared error word, so ask before another file step overwrites it.
 */
#include "fio/fio_end_of_file.h"

#include "fio/fio_last_error.h"

bool fio_read_met_end_of_file() { return fio_last_error == FIO_SHORT_TRANSFER; }
