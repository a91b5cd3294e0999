// The file table: a FioHandle is the index of a slot, the slot holds the DOS
// handle of the open file.
#pragma once

#include <cstdint>

constexpr int FIO_SLOT_COUNT = 17;
constexpr uint16_t FIO_NAME_SIZE = 80;
constexpr uint8_t FIO_SLOT_FREE = 0x80;

struct FioSlot {
    char name[FIO_NAME_SIZE];  // upper-cased name, NUL-terminated, zero-padded
    uint16_t dos_handle;
    uint8_t flags;             // FIO_SLOT_FREE, or 0 while the file is open
};

extern FioSlot fio_slots[FIO_SLOT_COUNT];

// Marks every slot free; names and DOS handles stay as they were.
void fio_init();
// The lowest free slot index, or -1 when all are in use.
int fio_free_slot();
// The open slot that handle names, or nullptr with fio_last_error set to
// FIO_BAD_HANDLE.
FioSlot* fio_slot(int handle);
