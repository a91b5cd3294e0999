// The block each handle keeps of its file: small reads are served from the
// last block read through the handle, so that a program reading a record in
// pieces, or a text byte by byte, costs one host read per block. A write
// drops the blocks it touches, on every handle of that file.
#pragma once

#include <cstdint>

#include "platform/drive/dos_handles.h"

// Reads count bytes at the handle's position and moves the position past
// them; *done holds the bytes delivered, fewer than count only where the
// file ends. 0, or the host's errno of a failed read (*done bytes were
// delivered before it).
int dos_block_read(DosHandle& handle, unsigned char* bytes, uint16_t count, uint16_t* done);

// Drops the block of every handle on the file that holds any byte of
// [from, to).
void dos_blocks_forget(uint64_t device, uint64_t inode, int64_t from, int64_t to);

// Drops the blocks of every handle on the file.
void dos_blocks_forget_file(uint64_t device, uint64_t inode);
