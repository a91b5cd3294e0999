// The check of the PC's DOS start-up file: \CONFIG.SYS must load the ANSI.SYS
// driver (when \ANSI.SYS exists) and set FILES to at least 20.
#pragma once

#include <cstdint>

#include "fio/fio.h"

// What makes up a new \CONFIG.SYS, each ending with the DOS end-of-file
// character. An existing one gets only the lines it lacks.
constexpr char CONFIG_TEXT_FULL[] = "DEVICE=ANSI.SYS\r\nFILES=25\r\n\x1a";
constexpr char CONFIG_TEXT_FILES[] = "FILES=25\r\n\x1a";
static_assert(sizeof CONFIG_TEXT_FULL - 1 == 28);
static_assert(sizeof CONFIG_TEXT_FILES - 1 == 11);

// Longest piece of \CONFIG.SYS examined at once.
constexpr uint16_t CONFIG_LINE_MAX = 133;
// \CONFIG.SYS is read, and \CONFIG.OLD written, this many bytes at a time.
constexpr uint16_t CONFIG_BLOCK_SIZE = 4096;

// Creates or completes \CONFIG.SYS; sets exit_status to 1 when it changed
// the file, else to 0. Does not return on a file failure.
void check_config_sys();

// A text file read a block at a time: the block that holds the bytes from
// start on. Set valid to false before a pass over the file.
struct TextBlock {
    bool valid;
    bool last;        // the file ends after these bytes
    uint16_t count;   // bytes held
    uint32_t start;
    unsigned char bytes[CONFIG_BLOCK_SIZE];
};

// What read_text_line answers besides an FIO error number.
constexpr int16_t TEXT_PIECE = 0;   // a piece was taken
constexpr int16_t TEXT_END = 1;     // nothing left: a ^Z, or the end of the file

// Reads the next piece of a text file at *position into buffer (at least
// CONFIG_LINE_MAX + 1 bytes): up to and including a carriage return or a
// line feed, before a ^Z, up to the end of the file, or CONFIG_LINE_MAX
// bytes. Advances *position by the bytes taken. TEXT_PIECE, TEXT_END, or the FIO error number
// of a read that failed (a read fault is never taken for the end).
int16_t read_text_line(char* buffer, uint32_t* position, FioHandle handle, TextBlock& block);

// As read_text_line, without a copy where it can be spared: *piece points
// to the piece's bytes in the block when the block holds all of it, and
// to buffer, where they were copied and end with a NUL, when it does not.
// The piece is as long as *position has advanced.
int16_t read_text_piece(const char** piece, char* buffer, uint32_t* position, FioHandle handle,
                        TextBlock& block);

// The piece at position when the block holds all of it and it ends its
// line, with a carriage return or a line feed: *piece points to it in the
// block, and its length is returned. 0 for any other, and nothing is read.
uint16_t held_line(const char** piece, uint32_t position, const TextBlock& block);

// Takes the line feed at *position when the block holds one there: true,
// and *position is past it.
bool take_line_feed(uint32_t* position, const TextBlock& block);

// The bytes of the text from position on that the block holds, up to end
// (where a pass of read_text_line ended): *bytes points into the block,
// *count says how many. TEXT_PIECE, TEXT_END (at end, or where the file
// ends before it), or the FIO error number of a read that failed.
int16_t read_text_span(const unsigned char** bytes, uint16_t* count, uint32_t position, uint32_t end,
                       FioHandle handle, TextBlock& block);

// "Press any key to continue:", one key without echo, a line feed.
void press_any_key();
