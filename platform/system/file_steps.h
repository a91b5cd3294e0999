// Steps over the table of file calls that the drive and the journal share.
// Each answers 0 (or a count) or the errno of the failure.
#pragma once

#include <cstddef>
#include <cstdint>

struct HostFileInfo;

// open() whose descriptor never takes one of the console's, so that the
// console stays the console when the program was started with one of them
// closed. The descriptor, or -1 with errno set.
int file_open_above_console(const char* path, int flags, uint32_t permissions);

// Reads until count bytes are in or the file ends; *done holds the bytes
// read. 0 or errno.
int file_read_at(int fd, void* bytes, size_t count, int64_t offset, size_t* done);

// Writes until all of count is out; *done holds the bytes written. A write
// that takes nothing ends the transfer early. 0 or errno (ENOSPC included:
// the caller decides whether a full disk is an error).
int file_write_at(int fd, const void* bytes, size_t count, int64_t offset, size_t* done);

// The directory that holds path ("." for a bare name), into directory
// (size bytes). 0 or ENAMETOOLONG.
int file_parent_of(const char* path, char* directory, size_t size);
// What the directory that holds path is. 0 or errno.
int file_stat_parent(const char* path, HostFileInfo* info);
// Flushes the directory that holds path to the device, so that a name that
// appeared or disappeared there stays so. 0 or errno.
int file_sync_parent(const char* path);

// Calls visit with the name of every entry of the directory, "." and ".."
// included, until visit returns false. 0, or errno when the directory could
// not be read (part of it may have been visited).
int file_list_directory(const char* directory, bool (*visit)(const char* name, void* context),
                        void* context);
