/*
 * Forwards each entry of the call table to the system call behind it and defines the two tables,
 * which start out equal: a constant one and a writable one. The forwarders add no retry and no
 * translation, so results, short counts and errno reach the caller unchanged. Code that calls
 * through the writable table has to deal with EINTR and partial transfers itself.
 */
#include "platform/posix/posix_calls.h"

#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The C library's open takes its mode as a variable argument, so its address does not fit the
// table's pointer type; this gives it a fixed signature.
int system_open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int system_close(int fd) { return ::close(fd); }
ssize_t system_pread(int fd, void* bytes, size_t count, off_t offset) {
    return ::pread(fd, bytes, count, offset);
}
ssize_t system_pwrite(int fd, const void* bytes, size_t count, off_t offset) {
    return ::pwrite(fd, bytes, count, offset);
}
ssize_t system_write(int fd, const void* bytes, size_t count) { return ::write(fd, bytes, count); }
int system_fstat(int fd, struct stat* info) { return ::fstat(fd, info); }
int system_stat(const char* path, struct stat* info) { return ::stat(path, info); }
int system_lstat(const char* path, struct stat* info) { return ::lstat(path, info); }
int system_fsync(int fd) { return ::fsync(fd); }
int system_ftruncate(int fd, off_t length) { return ::ftruncate(fd, length); }
int system_fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int system_unlink(const char* path) { return ::unlink(path); }
int system_rename(const char* from, const char* to) { return ::rename(from, to); }
ssize_t system_getdents(int fd, void* buffer, size_t size) { return ::getdents64(fd, buffer, size); }
int system_dup_above(int fd, int lowest) { return ::fcntl(fd, F_DUPFD_CLOEXEC, lowest); }
int system_fallocate(int fd, int mode, off_t offset, off_t length) {
    return ::fallocate(fd, mode, offset, length);
}
int system_getrlimit(int resource, struct rlimit* limit) {
    // In C++ the GNU C library declares the resource as an enumeration, which an int does not
    // convert to without a cast.
    return ::getrlimit(static_cast<__rlimit_resource_t>(resource), limit);
}

// Filled by position, in the order of PosixCalls' members; a swap of two entries with the same
// signature, such as stat and lstat, would not be noticed by the compiler.
constexpr PosixCalls system_table = {
    system_open,   system_close,  system_pread,  system_pwrite,   system_write,
    system_fstat,  system_stat,   system_lstat,  system_fsync,    system_ftruncate,
    system_fchmod, system_unlink, system_rename, system_getdents, system_dup_above,
    system_fallocate, system_getrlimit,
};

}  // namespace

constinit const PosixCalls posix_system_calls = system_table;
constinit PosixCalls posix_calls = system_table;
