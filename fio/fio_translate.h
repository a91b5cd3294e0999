// From a failed step's last-error value to the FIO error number of the
// operation that ran it.
#pragma once

int fio_translate(int op, int code);
