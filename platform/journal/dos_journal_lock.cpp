#include "platform/journal/dos_journal_lock.h"

#include <cerrno>
#include <cstring>

#include "platform/journal/dos_journal_entries.h"
#include "platform/system/file_calls.h"
#include "platform/system/file_steps.h"

namespace {

constexpr char LOCK_NAME[] = "BREVANDOR+lock";
// The drive root and the current directory, and room to spare.
constexpr int HELD_LOCK_COUNT = 4;
// A lock file that its holder removes while another run opens it is opened
// again; a run gives up after this many.
constexpr int LOCK_ATTEMPTS = 50;

struct HeldLock {
    bool used;
    int fd;
    size_t directory_length;
    char path[DOS_COMPANION_PATH_SIZE];
};

HeldLock held[HELD_LOCK_COUNT];

bool lock_path_of(const char* path, size_t directory_length, char (&lock)[DOS_COMPANION_PATH_SIZE]) {
    if (directory_length + 1 + sizeof LOCK_NAME > sizeof lock) return false;
    std::memcpy(lock, path, directory_length);
    lock[directory_length] = '/';
    std::memcpy(lock + directory_length + 1, LOCK_NAME, sizeof LOCK_NAME);
    return true;
}

// The lock file, open and locked: the one under the name, as its holder
// removes it before letting go. 0 or errno.
int take(const char* lock, int wait_ms, int* fd_out) {
    for (int attempt = 0; attempt < LOCK_ATTEMPTS; ++attempt) {
        const int fd = file_open_above_console(lock, HOST_OPEN_READ | HOST_OPEN_CREATE | HOST_OPEN_NO_FOLLOW | HOST_OPEN_NO_WAIT, 0644);
        if (fd < 0) return errno;
        HostFileInfo mine;
        HostFileInfo named;
        int error = host_file_calls.fstat(fd, &mine) == 0 ? 0 : errno;
        if (error == 0 && mine.type != HostFileType::REGULAR) error = EPERM;
        // Another operator's run must be able to open it too.
        if (error == 0 && (mine.permissions & 0444) != 0444 && mine.owner == host_file_calls.user()) {
            (void)host_file_calls.fchmod(fd, (mine.permissions | 0444) & 07777);
        }
        if (error == 0 && host_file_calls.lock(fd, wait_ms) != 0) error = errno;
        if (error != 0) {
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
    int fd = -1;
    if (const int error = take(lock, wait_ms, &fd)) return error;
    free_slot->used = true;
    free_slot->fd = fd;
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
        // Removed while still held, so that the next run makes its own.
        (void)host_file_calls.unlink(h.path);
        host_file_calls.close(h.fd);
        h.used = false;
    }
}
