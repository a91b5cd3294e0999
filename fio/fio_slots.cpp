/*
 * Keeps the table of open files, where one bit in flags decides whether a slot can be handed out
 * or looked up.
 */
#include "fio/fio_slots.h"

#include "fio/fio_last_error.h"

FioSlot fio_slots[FIO_SLOT_COUNT];

// Must run before any lookup: static slots start with flags 0, which reads as open.
void fio_init() {
    for (FioSlot& slot : fio_slots) slot.flags = FIO_SLOT_FREE;
}

// Reserves nothing: the slot stays free until the caller clears its flags.
int fio_free_slot() {
    for (int i = 0; i < FIO_SLOT_COUNT; ++i) {
        if ((fio_slots[i].flags & FIO_SLOT_FREE) != 0) return i;
    }
    return -1;
}

FioSlot* fio_slot(int handle) {
    // Handles are 16-bit: a negative one is a large unsigned index.
    const auto index = static_cast<uint16_t>(static_cast<unsigned>(handle));
    if (index >= FIO_SLOT_COUNT || (fio_slots[index].flags & FIO_SLOT_FREE) != 0) {
        fio_last_error = FIO_BAD_HANDLE;
        return nullptr;
    }
    return &fio_slots[index];
}
