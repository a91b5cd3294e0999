// The POSIX calls of the DOS file services, in one table.
//
// Every file system call that the services, the journal, the block cache and
// the name look-up make goes through this table, so that a test can replace
// any of them: a disk that fails, one that is full, a process that dies at a
// given call. Each entry behaves as the POSIX call of its name: -1 (or a null
// result) with errno set on failure.
#pragma once

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>

struct PosixCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    int (*close)(int fd);
    ssize_t (*pread)(int fd, void* bytes, size_t count, off_t offset);
    ssize_t (*pwrite)(int fd, const void* bytes, size_t count, off_t offset);
    // Appending writes, for the printer.
    ssize_t (*write)(int fd, const void* bytes, size_t count);
    int (*fstat)(int fd, struct stat* info);
    int (*stat)(const char* path, struct stat* info);
    int (*lstat)(const char* path, struct stat* info);
    int (*fsync)(int fd);
    int (*ftruncate)(int fd, off_t length);
    int (*fchmod)(int fd, mode_t mode);
    int (*unlink)(const char* path);
    int (*rename)(const char* from, const char* to);
    // Directory entries of an open directory as linux_dirent64 records;
    // 0 at the end.
    ssize_t (*getdents)(int fd, void* buffer, size_t size);
    // fcntl(fd, F_DUPFD_CLOEXEC, lowest).
    int (*dup_above)(int fd, int lowest);
    // Reserves space for a file's bytes ahead of writing them.
    int (*fallocate)(int fd, int mode, off_t offset, off_t length);
    int (*getrlimit)(int resource, struct rlimit* limit);
};

// The table in force.
extern PosixCalls posix_calls;
// The system's own calls, for putting the table back.
extern const PosixCalls posix_system_calls;
