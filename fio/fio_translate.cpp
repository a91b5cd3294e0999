#include "fio/fio_translate.h"

#include <cstdint>

#include "fio/fio.h"

namespace {

// Error number for a DOS code that no list names, and for every DOS failure
// of an operation without a list.
constexpr int FIO_OTHER_FAILURE = 11;

struct FioErrorRow {
    int8_t op;
    uint8_t dos_code;
    uint8_t fio_error;
};

// Each operation's list, in the order in which it is searched. Lock and
// unlock share the lock list.
constexpr FioErrorRow fio_error_table[] = {
    {FIO_CREATE, 82, 3}, {FIO_CREATE, 5, 8},    {FIO_CREATE, 3, 9},   {FIO_CREATE, 15, 9},
    {FIO_CREATE, 8, 2},  {FIO_CREATE, 128, 7},  {FIO_CREATE, 153, 3}, {FIO_CREATE, 152, 9},
    {FIO_CREATE, 255, 7},

    {FIO_DELETE, 2, 1},  {FIO_DELETE, 5, 8},    {FIO_DELETE, 3, 9},   {FIO_DELETE, 4, 13},
    {FIO_DELETE, 128, 7},

    {FIO_OPEN, 2, 1},    {FIO_OPEN, 3, 9},      {FIO_OPEN, 4, 13},    {FIO_OPEN, 15, 9},
    {FIO_OPEN, 128, 7},  {FIO_OPEN, 129, 13},   {FIO_OPEN, 152, 9},   {FIO_OPEN, 255, 1},

    {FIO_CLOSE, 6, 1},   {FIO_CLOSE, 2, 8},

    {FIO_READ, 25, 5},   {FIO_READ, 30, 5},     {FIO_READ, 24, 9},    {FIO_READ, 162, 6},

    {FIO_WRITE, 19, 9},  {FIO_WRITE, 29, 9},

    {FIO_LOCK, 4, 5},    {FIO_LOCK, 6, 5},      {FIO_LOCK, 8, 6},     {FIO_LOCK, 24, 9},
    {FIO_LOCK, 162, 6},  {FIO_LOCK, 255, 6},
};

}  // namespace

int fio_translate(int op, int code) {
    // Internal codes carry their FIO error number, negated.
    if (code < 0) return -code;
    const int list = op == FIO_UNLOCK ? FIO_LOCK : op;
    for (const FioErrorRow& row : fio_error_table) {
        if (row.op == list && row.dos_code == code) return row.fio_error;
    }
    return FIO_OTHER_FAILURE;
}
