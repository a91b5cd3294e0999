// Reading an operation's arguments by kind. An argument that is missing or
// of another kind reads as 0, an empty name or no buffer.
#pragma once

#include <cstdint>

#include "fio/fio.h"

struct FioArgList {
    const FioArg* args;
    int count;
};

// An int argument: the low 16 bits, signed.
int16_t fio_arg_int(const FioArgList& list, int index);
// A long argument: 32 bits, signed.
int32_t fio_arg_long(const FioArgList& list, int index);
// A name: only a NAME argument; otherwise an empty modifiable text.
char* fio_arg_name(const FioArgList& list, int index);
// A buffer that the operation fills: BUFFER or NAME, else nullptr.
void* fio_arg_out_buffer(const FioArgList& list, int index);
// A buffer that the operation only reads: any buffer kind, else nullptr.
const void* fio_arg_in_buffer(const FioArgList& list, int index);
// The caller's handle variable: only HANDLE_OUT, else nullptr.
FioHandle* fio_arg_handle_out(const FioArgList& list, int index);
