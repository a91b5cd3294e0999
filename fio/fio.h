// The record file service: one entry point, fourteen operations, FIO error
// numbers. Records of a caller-given length are addressed by number.
#pragma once

#include <concepts>
#include <cstdint>

// Index 0-16 of an open file's slot; -1 means no file.
using FioHandle = int16_t;

enum : int16_t {
    FIO_CREATE = 0,   // name, mode, handle_out
    FIO_DELETE = 1,   // name
    FIO_OPEN = 2,     // name, mode, handle_out
    FIO_CLOSE = 3,    // handle
    FIO_READ = 4,     // buffer, record number (long), record length, handle
    FIO_WRITE = 5,    // buffer, record number (long), record length, handle
    FIO_LOCK = 6,     // record number (long), record length, handle
    FIO_UNLOCK = 7,   // record number (long), record length, handle
    FIO_NOOP8 = 8,
    FIO_NOOP9 = 9,
    FIO_STATION = 10,
    FIO_PRINT = 11,   // buffer, byte count
    FIO_RUN = 12,     // name of a program
    FIO_SEEK = 13,    // handle, byte offset (long)
};

// One argument of fio. Names are modifiable texts (upper-cased in place), so
// a name must be a char array, never a literal; buffers are caller memory
// (a char array serves as a buffer too); handle_out is a FioHandle variable.
// An operation that finds a missing or unfitting argument reads 0, an empty
// name or no buffer.
struct FioArg {
    enum Kind : uint8_t { MISSING, INTEGER, NAME, BUFFER, CONST_BUFFER, HANDLE_OUT };

    Kind kind = MISSING;
    int32_t integer = 0;
    void* pointer = nullptr;
    const void* const_pointer = nullptr;

    constexpr FioArg() = default;
    template <std::integral T>
    constexpr FioArg(T v)
        : kind(INTEGER), integer(static_cast<int32_t>(static_cast<uint32_t>(v))) {}
    constexpr FioArg(char* name) : kind(NAME), pointer(name) {}
    constexpr FioArg(void* buffer) : kind(BUFFER), pointer(buffer) {}
    constexpr FioArg(const void* buffer) : kind(CONST_BUFFER), const_pointer(buffer) {}
    constexpr FioArg(FioHandle* handle_out) : kind(HANDLE_OUT), pointer(handle_out) {}
    // Any other pointer is a mistake (an int handle variable, a string
    // literal as a name): refused when the call is compiled, instead of
    // being taken silently as a buffer. Cast a record buffer to void*.
    template <typename T>
    FioArg(T*) = delete;
};

// The entry point behind fio: the operation code and its argument list.
int fio_call(int op, const FioArg* args, int count);

template <typename... A>
int fio(int op, A... args) {
    const FioArg list[sizeof...(A) + 1] = {FioArg(args)..., FioArg()};
    return fio_call(op, list, static_cast<int>(sizeof...(A)));
}
