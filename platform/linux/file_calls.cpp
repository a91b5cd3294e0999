// The table of file calls on a POSIX system (Linux): each entry is the
// system call of its name, with the kit's flags and file information put
// into the system's own once, here.
#include "platform/system/file_calls.h"

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ctime>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

struct FlagPair {
    int host;
    int system;
};

constexpr FlagPair OPEN_FLAGS[] = {
    {HOST_OPEN_CREATE, O_CREAT},      {HOST_OPEN_EXCLUSIVE, O_EXCL},
    {HOST_OPEN_TRUNCATE, O_TRUNC},    {HOST_OPEN_APPEND, O_APPEND},
    {HOST_OPEN_NO_WAIT, O_NONBLOCK},  {HOST_OPEN_DIRECTORY, O_DIRECTORY},
    {HOST_OPEN_NO_FOLLOW, O_NOFOLLOW},
};

int system_flags(int flags) {
    const int access = flags & HOST_OPEN_READ_WRITE;
    int result = access == HOST_OPEN_READ_WRITE ? O_RDWR : access == HOST_OPEN_WRITE ? O_WRONLY : O_RDONLY;
    for (const FlagPair& pair : OPEN_FLAGS) {
        if ((flags & pair.host) != 0) result |= pair.system;
    }
    return result | O_CLOEXEC | O_NOCTTY;
}

HostFileType type_of(mode_t mode) {
    if (S_ISREG(mode)) return HostFileType::REGULAR;
    if (S_ISDIR(mode)) return HostFileType::DIRECTORY;
    if (S_ISLNK(mode)) return HostFileType::LINK;
    return HostFileType::OTHER;
}

int answer_info(int result, const struct stat& system, HostFileInfo* info) {
    if (result != 0) return result;
    *info = HostFileInfo{static_cast<uint64_t>(system.st_dev),
                         static_cast<uint64_t>(system.st_ino),
                         static_cast<int64_t>(system.st_size),
                         type_of(system.st_mode),
                         static_cast<uint32_t>(system.st_mode & 07777),
                         static_cast<uint32_t>(system.st_uid),
                         static_cast<uint32_t>(system.st_nlink)};
    return 0;
}

int system_open(const char* path, int flags, uint32_t permissions) {
    return ::open(path, system_flags(flags), static_cast<mode_t>(permissions));
}
int system_close(int fd) { return ::close(fd); }
int64_t system_pread(int fd, void* bytes, size_t count, int64_t offset) {
    return ::pread(fd, bytes, count, static_cast<off_t>(offset));
}
int64_t system_pwrite(int fd, const void* bytes, size_t count, int64_t offset) {
    return ::pwrite(fd, bytes, count, static_cast<off_t>(offset));
}
int64_t system_write(int fd, const void* bytes, size_t count) { return ::write(fd, bytes, count); }
int system_fstat(int fd, HostFileInfo* info) {
    struct stat system;
    return answer_info(::fstat(fd, &system), system, info);
}
int system_stat(const char* path, HostFileInfo* info) {
    struct stat system;
    return answer_info(::stat(path, &system), system, info);
}
int system_lstat(const char* path, HostFileInfo* info) {
    struct stat system;
    return answer_info(::lstat(path, &system), system, info);
}
int system_fsync(int fd) { return ::fsync(fd); }
int system_ftruncate(int fd, int64_t length) { return ::ftruncate(fd, static_cast<off_t>(length)); }
int system_fchmod(int fd, uint32_t permissions) { return ::fchmod(fd, static_cast<mode_t>(permissions)); }
int system_unlink(const char* path) { return ::unlink(path); }
int system_rename(const char* from, const char* to) { return ::rename(from, to); }

// One linux_dirent64 record as getdents lays it out.
struct DirectoryRecord {
    uint64_t inode;
    int64_t next;
    uint16_t length;
    uint8_t type;
    char name[1];
};

// Each record holds its name and a NUL after a header, so the names of
// records read into size bytes fit into size bytes.
int64_t system_read_directory(int fd, char* names, size_t size) {
    alignas(8) unsigned char records[4096];
    const ssize_t got = ::getdents64(fd, records, size < sizeof records ? size : sizeof records);
    if (got <= 0) return got;
    size_t used = 0;
    for (ssize_t at = 0; at < got;) {
        DirectoryRecord record;
        std::memcpy(&record, records + at, offsetof(DirectoryRecord, name));
        if (record.length == 0) break;
        const char* name = reinterpret_cast<const char*>(records + at + offsetof(DirectoryRecord, name));
        const size_t length = strnlen(name, record.length - offsetof(DirectoryRecord, name));
        std::memcpy(names + used, name, length);
        names[used + length] = '\0';
        used += length + 1;
        at += record.length;
    }
    return static_cast<int64_t>(used);
}

int system_dup_above(int fd, int lowest) { return ::fcntl(fd, F_DUPFD_CLOEXEC, lowest); }
int system_reserve(int fd, int64_t offset, int64_t length) {
    return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset), static_cast<off_t>(length));
}
int64_t system_file_size_limit() {
    struct rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return -1;
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > static_cast<rlim_t>(INT64_MAX)) return INT64_MAX;
    return static_cast<int64_t>(limit.rlim_cur);
}
uint32_t system_user() { return static_cast<uint32_t>(::geteuid()); }
// A write past the file-size limit fails with EFBIG, which the services
// report, instead of killing the process.
void system_prepare() { std::signal(SIGXFSZ, SIG_IGN); }
int64_t system_read_link(const char* path, char* text, size_t size) {
    const ssize_t length = ::readlink(path, text, size);
    if (length < 0) return -1;
    if (static_cast<size_t>(length) >= size) {
        errno = ENAMETOOLONG;
        return -1;
    }
    text[length] = '\0';
    return length;
}

const char* system_drive_root() { return "."; }

// File systems whose machines share a directory over a network. Their
// clients pass record locks of a file on to the server, but a directory's
// flock may hold on one machine only.
constexpr unsigned long NETWORK_FILE_SYSTEMS[] = {
    0x6969,      // NFS
    0xFF534D42,  // CIFS
    0xFE534D42,  // SMB2
    0x517B,      // SMB
    0x01021997,  // 9P
    0x00C36400,  // Ceph
    0x65735546,  // FUSE (sshfs and the like)
    0x564C,      // NCP
    0x73757245,  // Coda
    0x6B414653,  // AFS
};

bool on_network_file_system(int fd) {
    struct statfs facts = {};
    if (::fstatfs(fd, &facts) != 0) return false;
    for (const unsigned long type : NETWORK_FILE_SYSTEMS) {
        if (static_cast<unsigned long>(facts.f_type) == type) return true;
    }
    return false;
}

// One try at the lock: a directory's by flock, a file's as a write lock of
// the whole file that belongs to the open file description (which the
// clients of a network file system pass on to its server). Neither is
// shared out by fork or exec, or dropped by a close of another descriptor.
int try_lock(int fd, bool directory) {
    if (directory) return ::flock(fd, LOCK_EX | LOCK_NB);
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &whole) == 0) return 0;
    if (errno == EACCES || errno == EAGAIN) errno = EWOULDBLOCK;
    return -1;
}

int system_lock(int fd, int wait_ms) {
    struct stat facts = {};
    if (::fstat(fd, &facts) != 0) return -1;
    const bool directory = S_ISDIR(facts.st_mode);
    if (directory && on_network_file_system(fd)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    constexpr int POLL_MS = 10;
    for (int waited = 0;; waited += POLL_MS) {
        if (try_lock(fd, directory) == 0) return 0;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK || waited >= wait_ms) return -1;
        const struct timespec pause = {0, POLL_MS * 1000000L};
        ::nanosleep(&pause, nullptr);
    }
}

uint64_t system_nonce() {
    uint64_t value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof value)) return value;
    struct timespec now = {0, 0};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return (static_cast<uint64_t>(now.tv_sec) << 32) ^ static_cast<uint64_t>(now.tv_nsec) ^
           (static_cast<uint64_t>(::getpid()) << 20);
}

// Each slot takes the call of its own name, system_NAME, so that no slot can
// be filled with another's.
#define HOST_CALL(name) .name = system_##name,
constexpr HostFileCalls system_table = {HOST_FILE_CALL_NAMES(HOST_CALL)};
#undef HOST_CALL

}  // namespace

constinit const HostFileCalls host_system_file_calls = system_table;
constinit HostFileCalls host_file_calls = system_table;
