/*
 * Builds whole steps out of single calls of the posix_calls table: opening clear of the standard
 * descriptors, complete reads and writes at an offset, flushing a file's directory and walking a
 * directory's names. Opening answers like open, with -1 and errno; the others return 0 or the
 * error number itself. Since every system call here goes through the table, a replaced entry takes
 * effect in these steps too.
 */
#include "platform/posix/posix_steps.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/posix/posix_calls.h"

namespace {

// Room for the directory part of a host path.
constexpr size_t DIRECTORY_NAME_SIZE = 1024;

// One linux_dirent64 record as getdents lays it out.
struct DirectoryRecord {
    uint64_t inode;
    int64_t next;
    uint16_t length;
    uint8_t type;
    // First byte of a name that runs on to its NUL; the header before it is 19 bytes long.
    char name[1];
};

// Shared by every listing: the services run one request at a time.
alignas(8) unsigned char directory_buffer[4096];

}  // namespace

// open hands out the lowest free number, so with standard input closed a file could become
// descriptor 0 and be taken for the console. Such a file is moved to 3 or above.
int posix_open_above_console(const char* path, int flags, mode_t mode) {
    const int fd = posix_calls.open(path, flags | O_CLOEXEC, mode);
    if (fd < 0 || fd > STDERR_FILENO) return fd;
    const int moved = posix_calls.dup_above(fd, STDERR_FILENO + 1);
    // The close may change errno, and the caller needs the one from dup_above when moved is -1.
    const int error = errno;
    posix_calls.close(fd);
    errno = error;
    return moved;
}

// Repeats pread until count bytes are in or the file ends. A return of 0 with *done below count
// means end of file; after an error *done still tells how much arrived. If 100 bytes are asked for
// and 60 come, the next call asks for 40 at offset + 60.
int posix_read_at(int fd, void* bytes, size_t count, off_t offset, size_t* done) {
    *done = 0;
    auto* into = static_cast<unsigned char*>(bytes);
    while (*done < count) {
        const ssize_t n = posix_calls.pread(fd, into + *done, count - *done,
                                            offset + static_cast<off_t>(*done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;
        *done += static_cast<size_t>(n);
    }
    return 0;
}

int posix_write_at(int fd, const void* bytes, size_t count, off_t offset, size_t* done) {
    *done = 0;
    const auto* from = static_cast<const unsigned char*>(bytes);
    while (*done < count) {
        const ssize_t n = posix_calls.pwrite(fd, from + *done, count - *done,
                                             offset + static_cast<off_t>(*done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        // A write that takes nothing ends the loop without an error, so the caller must compare
        // *done with count even when 0 is returned.
        if (n == 0) break;
        *done += static_cast<size_t>(n);
    }
    return 0;
}

// Flushes the directory that holds path, which makes a created, renamed or removed name durable.
// "a/b" flushes "a", "/b" flushes "/", and a bare "b" flushes ".".
int posix_sync_parent(const char* path) {
    const char* slash = std::strrchr(path, '/');
    char directory[DIRECTORY_NAME_SIZE];
    const size_t length = slash == nullptr ? 0 : static_cast<size_t>(slash - path);
    // The extra byte is for the NUL: a directory part of 1023 bytes is the longest that fits.
    if (length + 1 > sizeof directory) return ENAMETOOLONG;
    if (slash == nullptr) {
        directory[0] = '.';
        directory[1] = '\0';
    } else if (length == 0) {
        directory[0] = '/';
        directory[1] = '\0';
    } else {
        std::memcpy(directory, path, length);
        directory[length] = '\0';
    }
    const int fd = posix_calls.open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return errno;
    // Some file systems cannot flush a directory; theirs stay as they are.
    const int error = posix_calls.fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    posix_calls.close(fd);
    return error;
}

// Calls visit for each name, "." and ".." included, until it returns false; stopping that way is
// not an error. The name points into the shared buffer, so visit must copy what it wants to keep
// and must not start another listing, which would overwrite the records still to come.
int posix_list_directory(const char* directory, bool (*visit)(const char* name, void* context),
                         void* context) {
    const int fd = posix_calls.open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return errno;
    int error = 0;
    for (bool going = true; going;) {
        const ssize_t got = posix_calls.getdents(fd, directory_buffer, sizeof directory_buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error = errno;
        if (got <= 0) break;
        for (ssize_t at = 0; at < got && going;) {
            DirectoryRecord record;
            std::memcpy(&record, directory_buffer + at, offsetof(DirectoryRecord, name));
            // Without this a record of length 0 would be visited again and again.
            if (record.length == 0) break;
            going = visit(reinterpret_cast<const char*>(directory_buffer + at +
                                                        offsetof(DirectoryRecord, name)),
                          context);
            at += record.length;
        }
    }
    posix_calls.close(fd);
    return error;
}
