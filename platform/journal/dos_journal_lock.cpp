#include "platform/journal/dos_journal_lock.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/journal/dos_journal_entries.h"
#include "platform/system/file_calls.h"
#include "platform/system/file_steps.h"

namespace {

// The drive root and the current directory, and room to spare.
constexpr int HELD_LOCK_COUNT = 4;
// A lock file that its holder removes while another run opens it is opened
// again; a run gives up after this many.
constexpr int LOCK_ATTEMPTS = 50;

struct HeldLock {
    bool used;
    int fd;
    bool lock_file;  // a lock file, removed when the lock goes; else the directory itself
    uint64_t device;  // the directory's identity
    uint64_t inode;
    size_t directory_length;
    char path[DOS_COMPANION_PATH_SIZE];  // the directory's path and the lock file's name
};

HeldLock held[HELD_LOCK_COUNT];

bool lock_path_of(const char* path, size_t directory_length, char (&lock)[DOS_COMPANION_PATH_SIZE]) {
    if (directory_length + 1 + sizeof DOS_LOCK_NAME > sizeof lock) return false;
    std::memcpy(lock, path, directory_length);
    lock[directory_length] = '/';
    std::memcpy(lock + directory_length + 1, DOS_LOCK_NAME, sizeof DOS_LOCK_NAME);
    return true;
}

// The directory of a lock path: the path up to its last slash, or "/".
void directory_of(const char* lock, size_t directory_length, char (&directory)[DOS_COMPANION_PATH_SIZE]) {
    const size_t length = directory_length > 0 ? directory_length : 1;
    std::memcpy(directory, lock, length);
    directory[length] = '\0';
}

// The lock file, open for writing and locked: the one under the name, as
// its holder removes it before letting go. Only this user's own empty
// regular file with one name is taken, opened never through a link; anything else
// under the name is taken for another run's lock (EWOULDBLOCK), so that no
// such file is changed or opened by the run, and no run goes on unlocked
// beside it. 0 or errno.
int take_file(const char* lock, int wait_ms, int* fd_out) {
    constexpr int OPEN = HOST_OPEN_READ_WRITE | HOST_OPEN_NO_FOLLOW | HOST_OPEN_NO_WAIT;
    for (int attempt = 0; attempt < LOCK_ATTEMPTS; ++attempt) {
        // Made here, or taken over; one this run made and could not lock
        // goes again.
        bool made = true;
        int fd = file_open_above_console(lock, OPEN | HOST_OPEN_CREATE | HOST_OPEN_EXCLUSIVE, 0644);
        if (fd < 0 && errno == EEXIST) {
            made = false;
            fd = file_open_above_console(lock, OPEN, 0);
            if (fd < 0 && errno == ENOENT) continue;  // let go of meanwhile
        }
        HostFileInfo named;
        if (fd < 0) {
            const int error = errno;
            // A name that holds something: not a lock this run may take.
            return host_file_calls.lstat(lock, &named) == 0 ? EWOULDBLOCK : error;
        }
        HostFileInfo mine;
        int error = host_file_calls.fstat(fd, &mine) == 0 ? 0 : errno;
        if (error == 0 && (mine.type != HostFileType::REGULAR || mine.links != 1 || mine.size != 0 ||
                           mine.owner != host_file_calls.user())) {
            error = EWOULDBLOCK;
        }
        if (error == 0 && host_file_calls.lock(fd, wait_ms) != 0) error = errno;
        if (error != 0) {
            if (made && error != EWOULDBLOCK) (void)host_file_calls.unlink(lock);
            host_file_calls.close(fd);
            return error;
        }
        if (host_file_calls.lstat(lock, &named) == 0 && named.device == mine.device && named.inode == mine.inode) {
            *fd_out = fd;
            return 0;
        }
        host_file_calls.close(fd);
    }
    return EWOULDBLOCK;
}

// The lock held of the directory with that identity, or nullptr.
const HeldLock* held_lock_of(uint64_t device, uint64_t inode) {
    for (const HeldLock& h : held) {
        if (h.used && h.device == device && h.inode == inode) return &h;
    }
    return nullptr;
}

// Whether a failed lock says that the file system has no such lock.
bool refused_by_file_system(int error) {
    return error == EOPNOTSUPP || error == ENOLCK || error == EBADF || error == EINVAL || error == ENOSYS;
}

bool pending_in(const HeldLock& lock) {
    // A name a commit gave, not yet on the device, is part of the change.
    const char* unsettled = dos_journal_unsettled_name();
    if (unsettled != nullptr && std::strncmp(unsettled, lock.path, lock.directory_length) == 0 &&
        unsettled[lock.directory_length] == '/') {
        return true;
    }
    for (int i = 0; i < dos_journal_files_end(); ++i) {
        const DosJournalFile& f = dos_journal_files[i];
        if (!f.used || f.undo == DosUndo::NOTHING) continue;
        if (std::strncmp(f.path, lock.path, lock.directory_length) == 0 && f.path[lock.directory_length] == '/') {
            return true;
        }
    }
    return false;
}

}  // namespace

int dos_journal_lock(const char* path, size_t directory_length, int wait_ms, bool* newly) {
    *newly = false;
    char lock[DOS_COMPANION_PATH_SIZE];
    if (!lock_path_of(path, directory_length, lock)) return ENAMETOOLONG;
    HeldLock* free_slot = nullptr;
    for (HeldLock& h : held) {
        if (h.used && std::strcmp(h.path, lock) == 0) return 0;
        if (!h.used && free_slot == nullptr) free_slot = &h;
    }
    if (free_slot == nullptr) return ENOLCK;
    // The directory itself, where its file system gives a lock that holds:
    // nothing is made for it, so nothing can stand in its place, be opened
    // through a link or be left behind.
    char directory[DOS_COMPANION_PATH_SIZE];
    directory_of(lock, directory_length, directory);
    int fd = file_open_above_console(directory, HOST_OPEN_READ | HOST_OPEN_DIRECTORY, 0);
    HostFileInfo identity = {};
    int error = fd >= 0 ? 0 : errno;
    if (error == 0 && host_file_calls.fstat(fd, &identity) != 0) {
        error = errno;
        host_file_calls.close(fd);
        fd = -1;
    }
    // A directory this run may write in but not read has its lock file; a
    // failure to open it otherwise is the request's.
    if (error != 0 && error != EACCES && error != EPERM) return error;
    const HeldLock* same = fd >= 0 ? held_lock_of(identity.device, identity.inode) : nullptr;
    bool lock_file = false;
    if (same != nullptr) {
        // One directory under a second name shares the lock taken under the
        // first, which holds until both have let go of it.
        host_file_calls.close(fd);
        fd = host_file_calls.dup_above(same->fd, same->fd);
        if (fd < 0) return errno;
        lock_file = same->lock_file;
    } else if (fd >= 0 && host_file_calls.lock(fd, wait_ms) != 0) {
        error = errno;
        host_file_calls.close(fd);
        fd = -1;
        // A lock file beside the files only where the file system has no
        // lock of a directory (Windows, a network file system): every run
        // there takes the same. A lock that failed is a failure.
        if (!refused_by_file_system(error)) return error;
    }
    if (fd < 0) {
        if (const int failed = take_file(lock, wait_ms, &fd)) return failed;
        lock_file = true;
    }
    free_slot->used = true;
    free_slot->fd = fd;
    free_slot->lock_file = lock_file;
    free_slot->device = identity.device;
    free_slot->inode = identity.inode;
    free_slot->directory_length = directory_length;
    std::memcpy(free_slot->path, lock, sizeof lock);
    *newly = true;
    return 0;
}

bool dos_journal_lock_impossible(int error) {
    return error == EROFS || error == EACCES || error == EPERM || error == ENOSPC || error == EDQUOT ||
           error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG;
}

void dos_journal_unlock_idle() {
    for (HeldLock& h : held) {
        if (!h.used || pending_in(h)) continue;
        // A lock file is removed while still held, so that the next run
        // makes its own: by the last of its holders here.
        h.used = false;
        if (h.lock_file && held_lock_of(h.device, h.inode) == nullptr) (void)host_file_calls.unlink(h.path);
        host_file_calls.close(h.fd);
    }
}
