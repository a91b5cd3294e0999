// Placeholder entry point until the service lands.
#include "fio/fio.h"

int fio_call(int, const FioArg*, int) { return -1; }
