// What a handle keeps for gathering its writes (dos_gather.h): where its
// writes that follow one another began, and the space reserved for them.
#pragma once

#include <cstdint>

struct DosWriteRun {
    // Where the last write through the handle ended (-1: none yet), and
    // where the writes that followed one another up to it began.
    int64_t write_end = -1;
    int64_t sequence_from = 0;
    // [reserved_from, reserved_to) is allocated for the file, so that bytes
    // gathered there cannot meet a full disk. reserved_beyond: the furthest
    // end of a reservation that went past the file's end (0: none), given
    // back at the close. reserve_refused: the host would not reserve; writes
    // go straight.
    int64_t reserved_from = 0;
    int64_t reserved_to = 0;
    int64_t reserved_beyond = 0;
    bool reserve_refused = false;
};
