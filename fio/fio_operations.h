// The fourteen operations behind fio, one entry per operation code.
#pragma once

#include "fio/fio_args.h"

constexpr int FIO_OPERATION_COUNT = 14;

using FioOperation = int (*)(const FioArgList& list);

extern const FioOperation fio_operations[FIO_OPERATION_COUNT];
