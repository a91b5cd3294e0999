/*
 * Holds the error word that file steps share; a successful close leaves it unchanged, so read it
 * only after a failure.
 */
#include "fio/fio_last_error.h"

int16_t fio_last_error = 0;
