// The DOS-level file steps behind the FIO operations. Each returns -1 on
// failure and leaves the cause in fio_last_error.
#pragma once

#include <cstdint>

// Transfers go to DOS in pieces of at most this many bytes.
constexpr uint16_t FIO_PIECE = 512;

// Create (or cut to length 0) and open the named file; the new slot index.
int fio_dos_create(char* name);
// Open an existing file for reading and writing; the new slot index.
int fio_dos_open(char* name);
// Close the file and free its slot, whatever DOS answers. -1 with DOS's
// code when the close could not commit the file's data (a write fault):
// the file is not safely on the disk.
int fio_dos_close(int handle);
// Read or write count bytes at the file's position; count, or -1.
int32_t fio_dos_read(int handle, void* buffer, uint16_t count);
int32_t fio_dos_write(int handle, const void* buffer, uint16_t count);
// Move the file position (origin 0 start, 1 current, 2 end); the new
// position from the start of the file, or -1.
int32_t fio_dos_seek(int handle, int32_t offset, int origin);
// Upper-case the name in place and delete the file.
int fio_dos_delete(char* name);
// Records are not locked on this system: both succeed and do nothing.
int fio_dos_lock(int handle, int32_t offset, int length);
int fio_dos_unlock(int handle, int32_t offset, int length);
