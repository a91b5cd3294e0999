// The file calls of the operating system, in one table.
//
// Every file system call that the drive and the journal make goes through
// this table, so that a test can replace any of them: a disk that fails,
// one that is full, a process that dies at a given call. The folder of each
// operating system fills the table with its own calls (linux/file_calls.cpp)
// and puts its errors into the one vocabulary of <cerrno> there, once: an
// entry answers -1 (or a negative count) with errno set on failure.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>

// A system without disk quotas (Windows) has no EDQUOT; its table never
// reports one, and a full disk is ENOSPC there.
#ifndef EDQUOT
#define EDQUOT ENOSPC
#endif

// What a file is, as far as the drive cares.
enum class HostFileType : uint8_t { REGULAR, DIRECTORY, LINK, OTHER };

struct HostFileInfo {
    // The file's identity: two names of one file give the same pair.
    uint64_t device;
    uint64_t inode;
    int64_t size;
    HostFileType type;
    uint32_t permissions;  // the 07777 bits; without any of 0222 the file is read-only
    uint32_t owner;        // the user the file belongs to
    uint32_t links;        // its names
};

// How a file is opened. Every descriptor is private to the process and
// never becomes its controlling terminal.
enum : int {
    HOST_OPEN_READ = 0x01,
    HOST_OPEN_WRITE = 0x02,
    HOST_OPEN_READ_WRITE = HOST_OPEN_READ | HOST_OPEN_WRITE,
    HOST_OPEN_CREATE = 0x04,
    HOST_OPEN_EXCLUSIVE = 0x08,  // with CREATE: only a file that did not exist
    HOST_OPEN_TRUNCATE = 0x10,
    HOST_OPEN_APPEND = 0x20,
    HOST_OPEN_NO_WAIT = 0x40,    // a FIFO or a device does not hold up the open
    HOST_OPEN_DIRECTORY = 0x80,  // a directory, for listing or flushing
    HOST_OPEN_NO_FOLLOW = 0x100, // a symbolic link as the last part is refused
};

struct HostFileCalls {
    int (*open)(const char* path, int flags, uint32_t permissions);
    int (*close)(int fd);
    int64_t (*pread)(int fd, void* bytes, size_t count, int64_t offset);
    int64_t (*pwrite)(int fd, const void* bytes, size_t count, int64_t offset);
    // Appending writes, for the printer.
    int64_t (*write)(int fd, const void* bytes, size_t count);
    int (*fstat)(int fd, HostFileInfo* info);
    int (*stat)(const char* path, HostFileInfo* info);
    // Of the name itself: a link is not followed.
    int (*lstat)(const char* path, HostFileInfo* info);
    // The file's data and length on the device; of a directory, the names
    // in it.
    int (*fsync)(int fd);
    int (*ftruncate)(int fd, int64_t length);
    int (*fchmod)(int fd, uint32_t permissions);
    int (*unlink)(const char* path);
    // Replaces to, when it exists, in one step.
    int (*rename)(const char* from, const char* to);
    // Names of the open directory, each ended by a NUL, as many as size
    // bytes hold; the bytes filled, 0 at the end.
    int64_t (*read_directory)(int fd, char* names, size_t size);
    // A second descriptor of the file, numbered lowest or above.
    int (*dup_above)(int fd, int lowest);
    // Allocates [offset, offset + length) for the file, its length kept, so
    // that bytes written there cannot meet a full disk.
    int (*reserve)(int fd, int64_t offset, int64_t length);
    // The largest length this process may give a file, INT64_MAX for no
    // limit; -1 with errno when it cannot be told.
    int64_t (*file_size_limit)();
    // The user the process runs as, to compare with HostFileInfo::owner.
    uint32_t (*user)();
    // Called before the first file request of a run.
    void (*prepare)();
    // The text of a symbolic link, NUL-terminated, at most size - 1 bytes:
    // its length, or -1 with errno (ENAMETOOLONG when it does not fit).
    int64_t (*read_link)(const char* path, char* text, size_t size);
    // The host directory of the current drive's root when BREVANDOR_DRIVE
    // names none: the current directory on a POSIX system, the root of
    // the current drive on Windows.
    const char* (*drive_root)();
    // Takes the lock of the open file or directory, which excludes every
    // other descriptor's on every machine that shares it, for as long as fd
    // stays open; waits up to wait_ms for another's to go. 0, or -1 with
    // errno: EWOULDBLOCK when another descriptor still holds it; another
    // (EOPNOTSUPP, ENOLCK, EBADF) where the file system gives no such lock,
    // as for a directory on a network file system, or any on Windows; a
    // file's lock needs it open for writing. Reading and writing are not
    // held up.
    int (*lock)(int fd, int wait_ms);
    // A number that no other companion made here is likely to carry: from
    // the system's random source where it has one.
    uint64_t (*nonce)();
};

// Every slot's name, in the order of the table, for the folders that fill
// it: X(name) for each.
#define HOST_FILE_CALL_NAMES(X)                                                                              \
    X(open) X(close) X(pread) X(pwrite) X(write) X(fstat) X(stat) X(lstat) X(fsync) X(ftruncate) X(fchmod)   \
    X(unlink) X(rename) X(read_directory) X(dup_above) X(reserve) X(file_size_limit) X(user) X(prepare)      \
    X(read_link) X(drive_root) X(lock) X(nonce)

// The table in force.
extern HostFileCalls host_file_calls;
// The system's own calls, for putting the table back.
extern const HostFileCalls host_system_file_calls;

// DOS positions a file with 32 bits: a file holds less than 4 GB.
constexpr int64_t HOST_DOS_FILE_SIZE_LIMIT = int64_t{1} << 32;

// Room for a host path and its NUL.
constexpr int HOST_PATH_SIZE = 1024;

// The console's descriptors: a file never takes one of them.
constexpr int HOST_CONSOLE_FDS = 3;
