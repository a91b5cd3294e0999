/*
 * Builds whole operations out of single entries of host_file_calls: transfers that go on after
 * short counts, opens that stay clear of the console's descriptors, directory listings, and work
 * on the directory that holds a path. The steps for a parent directory get its name from
 * file_parent_of, then query or flush it. Error codes are taken from errno before a later close
 * can overwrite them.
 */
#include "platform/system/file_steps.h"

#include <cerrno>
#include <cstring>

#include "platform/system/file_calls.h"

namespace {

// Room for the directory part of a host path.
constexpr size_t DIRECTORY_NAME_SIZE = 1024;

// Shared by every listing: the services run one request at a time.
char directory_names[4096];

}  // namespace

int file_open_above_console(const char* path, int flags, uint32_t permissions) {
    const int fd = host_file_calls.open(path, flags, permissions);
    if (fd < 0 || fd >= HOST_CONSOLE_FDS) return fd;
    // The low descriptor is closed whether or not the duplicate was made; errno is kept across
    // that close so that a failed dup_above reports its own reason.
    const int moved = host_file_calls.dup_above(fd, HOST_CONSOLE_FDS);
    const int error = errno;
    host_file_calls.close(fd);
    errno = error;
    return moved;
}

// Reaching the end of the file also answers 0, so a caller that needs every byte must compare
// *done with count. If 100 bytes are wanted at offset 50 and 60 arrive, the next pread asks for 40
// at 110.
int file_read_at(int fd, void* bytes, size_t count, int64_t offset, size_t* done) {
    *done = 0;
    auto* into = static_cast<unsigned char*>(bytes);
    while (*done < count) {
        const int64_t n = host_file_calls.pread(fd, into + *done, count - *done,
                                                offset + static_cast<int64_t>(*done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;
        *done += static_cast<size_t>(n);
    }
    return 0;
}

int file_write_at(int fd, const void* bytes, size_t count, int64_t offset, size_t* done) {
    *done = 0;
    const auto* from = static_cast<const unsigned char*>(bytes);
    while (*done < count) {
        const int64_t n = host_file_calls.pwrite(fd, from + *done, count - *done,
                                                 offset + static_cast<int64_t>(*done));
        if (n < 0 && errno == EINTR) continue;
        // What went out before the failure stays counted: a disk that fills after 30 of 100 bytes
        // gives ENOSPC with *done at 30.
        if (n < 0) return errno;
        if (n == 0) break;
        *done += static_cast<size_t>(n);
    }
    return 0;
}

int file_parent_of(const char* path, char* directory, size_t size) {
    const char* slash = std::strrchr(path, '/');
    const size_t length = slash == nullptr ? 0 : static_cast<size_t>(slash - path);
    if (length + 2 > size) return ENAMETOOLONG;
    if (slash == nullptr) {
        // A bare name has no slash; the 2 in the check above covers this dot and its NUL.
        directory[0] = '.';
        directory[1] = '\0';
    } else if (length == 0) {
        // The only slash of "/name" is the first character, so the parent is the root, not an
        // empty name.
        directory[0] = '/';
        directory[1] = '\0';
    } else {
        std::memcpy(directory, path, length);
        directory[length] = '\0';
    }
    return 0;
}

int file_stat_parent(const char* path, HostFileInfo* info) {
    char directory[HOST_PATH_SIZE];
    if (const int error = file_parent_of(path, directory, sizeof directory)) return error;
    return host_file_calls.stat(directory, info) == 0 ? 0 : errno;
}

int file_sync_parent(const char* path) {
    char directory[DIRECTORY_NAME_SIZE];
    if (const int error = file_parent_of(path, directory, sizeof directory)) return error;
    const int fd = host_file_calls.open(directory, HOST_OPEN_READ | HOST_OPEN_DIRECTORY, 0);
    if (fd < 0) return errno;
    // Some file systems cannot flush a directory; theirs stay as they are.
    const int error = host_file_calls.fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    host_file_calls.close(fd);
    return error;
}

// The names handed to visit lie in the shared buffer, so visit must not start another listing and
// must copy a name it wants to keep.
int file_list_directory(const char* directory, bool (*visit)(const char* name, void* context),
                        void* context) {
    const int fd = host_file_calls.open(directory, HOST_OPEN_READ | HOST_OPEN_DIRECTORY, 0);
    if (fd < 0) return errno;
    int error = 0;
    for (bool going = true; going;) {
        const int64_t got = host_file_calls.read_directory(fd, directory_names, sizeof directory_names);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error = errno;
        if (got <= 0) break;
        // Names lie end to end, each with its NUL: "a" and "bc" fill 5 bytes, and at goes 0, 2, 5.
        for (int64_t at = 0; at < got && going;) {
            const char* name = directory_names + at;
            going = visit(name, context);
            at += static_cast<int64_t>(std::strlen(name)) + 1;
        }
    }
    host_file_calls.close(fd);
    return error;
}
