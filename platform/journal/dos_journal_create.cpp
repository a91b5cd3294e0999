// A DOS create, made so that it can be undone until the next commit point:
// a new file with a NAME+new mark beside it; an existing file set aside
// whole as NAME+original, the new one marked as made over it, or with its
// bytes journalled.
#include <cerrno>

#include "platform/journal/dos_journal.h"
#include "platform/journal/dos_journal_files.h"
#include "platform/journal/dos_journal_format.h"
#include "platform/journal/dos_journal_lock.h"
#include "platform/system/file_calls.h"
#include "platform/system/file_steps.h"

namespace {

constexpr int NEW_FILE_FLAGS = HOST_OPEN_READ_WRITE | HOST_OPEN_CREATE | HOST_OPEN_EXCLUSIVE;

// The new file's identity, with its permission bits made right whatever the
// umask: exactly mode, or at least the bits of mode.
int settle_new_file(int fd, uint32_t mode, bool exactly, HostFileInfo& info) {
    if (host_file_calls.fstat(fd, &info) != 0) return errno;
    const uint32_t now = info.permissions & 07777;
    const uint32_t wanted = exactly ? mode : now | mode;
    if (now != wanted && host_file_calls.fchmod(fd, wanted) != 0) return errno;
    return 0;
}

// Setting the file aside keeps everything of it, at no copying cost; it
// needs a plain file of this user with one name that no open handle writes.
bool can_set_aside(const HostFileInfo& entry, int file) {
    return (entry.type == HostFileType::REGULAR) && entry.links == 1 && entry.owner == host_file_calls.user() &&
           (file < 0 || dos_journal_files[file].handles == 0);
}

// The mark names the new file, on the device before the file takes a byte:
// a repair removes that file and no other. A mark that finds no room (a
// full disk, a file-size limit below its size) stays empty, and the create
// goes on: an empty mark goes with the file only while that is empty.
int write_mark(int marker_fd, const HostFileInfo& info, bool over_original) {
    unsigned char mark[DOS_NEW_MARK_SIZE];
    dos_journal_put_new_mark(mark, {info.device, info.inode, host_file_calls.nonce()}, over_original);
    size_t done = 0;
    int error = file_write_at(marker_fd, mark, sizeof mark, 0, &done);
    if (error == 0 && done < sizeof mark) error = ENOSPC;
    if (error == ENOSPC || error == EFBIG || error == EDQUOT) {
        // Cut back to nothing where it can be; a part of a mark is as empty.
        (void)host_file_calls.ftruncate(marker_fd, 0);
        return 0;
    }
    if (error == 0 && host_file_calls.fsync(marker_fd) != 0) error = errno;
    return error;
}

int hold(int file, int fd, int* fd_out, int* file_out) {
    ++dos_journal_files[file].handles;
    *fd_out = fd;
    *file_out = file;
    return 0;
}

}  // namespace

int dos_journal_create_new(const char* path, bool read_only, int* fd_out, int* file_out) {
    if (const int error = dos_journal_claim(path)) return error;
    const int file = dos_journal_new_entry(path);
    if (file < 0) return EMFILE;
    DosJournalFile& f = dos_journal_files[file];
    // NAME+new, empty: its name alone says that the file did not exist.
    char marker[DOS_COMPANION_PATH_SIZE];
    if (!dos_journal_companion(path, DOS_NEW_FILE_SUFFIX, marker, sizeof marker)) {
        dos_journal_release_if_idle(file);
        return ENAMETOOLONG;
    }
    const int marker_fd = file_open_above_console(marker, HOST_OPEN_WRITE | HOST_OPEN_CREATE | HOST_OPEN_EXCLUSIVE, 0644);
    if (marker_fd < 0) {
        const int error = errno;
        dos_journal_release_if_idle(file);
        return error;
    }
    f.undo = DosUndo::REMOVE;

    int error = dos_journal_sync_directory(path);
    int fd = -1;
    if (error == 0) {
        fd = file_open_above_console(path, NEW_FILE_FLAGS, read_only ? 0444 : 0666);
        if (fd < 0) error = errno;
        // Its owner may read it and, unless it was created read-only, write it.
        HostFileInfo info;
        if (error == 0) error = settle_new_file(fd, read_only ? 0400 : 0600, false, info);
        if (error == 0) {
            f.device = info.device;
            f.inode = info.inode;
            error = write_mark(marker_fd, info, false);
        }
    }
    host_file_calls.close(marker_fd);
    if (error != 0) {
        // Nothing of the create stays behind.
        if (fd >= 0) {
            host_file_calls.close(fd);
            host_file_calls.unlink(path);
        }
        host_file_calls.unlink(marker);
        f.undo = DosUndo::NOTHING;
        dos_journal_release_if_idle(file);
        return error;
    }
    return hold(file, fd, fd_out, file_out);
}

int dos_journal_create_over(const char* path, const HostFileInfo& entry, const HostFileInfo& target,
                            int* fd_out, int* file_out) {
    if (const int error = dos_journal_claim(path)) return error;
    int file = dos_journal_pending(target.device, target.inode);
    if (file < 0) {
        for (int i = 0; i < DOS_JOURNAL_FILE_COUNT; ++i) {
            const DosJournalFile& f = dos_journal_files[i];
            if (f.used && f.device == target.device && f.inode == target.inode) file = i;
        }
    }
    dos_journal_caches.forget_held(target.device, target.inode);

    // Made or set aside since the last commit point: undone whole anyway.
    if (file >= 0 && (dos_journal_files[file].undo == DosUndo::REMOVE ||
                      dos_journal_files[file].undo == DosUndo::RESTORE_ORIGINAL)) {
        const int fd = file_open_above_console(path, HOST_OPEN_READ_WRITE | HOST_OPEN_TRUNCATE, 0);
        if (fd < 0) return errno;
        return hold(file, fd, fd_out, file_out);
    }

    if (!can_set_aside(entry, file)) {
        if (file < 0) {
            file = dos_journal_new_entry(path);
            if (file < 0) return EMFILE;
            dos_journal_files[file].device = target.device;
            dos_journal_files[file].inode = target.inode;
        }
        const int fd = file_open_above_console(path, HOST_OPEN_READ_WRITE, 0);
        int error = fd < 0 ? errno : dos_journal_before_change(file, fd, true, 0, INT64_MAX);
        if (error == 0) error = dos_journal_before_write(file, 0, nullptr, 0);
        if (error == 0 && host_file_calls.ftruncate(fd, 0) != 0) error = errno;
        if (error != 0) {
            if (fd >= 0) host_file_calls.close(fd);
            dos_journal_release_if_idle(file);
            return error;
        }
        return hold(file, fd, fd_out, file_out);
    }

    char original[DOS_COMPANION_PATH_SIZE];
    char marker[DOS_COMPANION_PATH_SIZE];
    if (!dos_journal_companion(path, DOS_ORIGINAL_SUFFIX, original, sizeof original) ||
        !dos_journal_companion(path, DOS_NEW_FILE_SUFFIX, marker, sizeof marker)) {
        return ENAMETOOLONG;
    }
    if (file < 0) file = dos_journal_new_entry(path);
    if (file < 0) return EMFILE;
    DosJournalFile& f = dos_journal_files[file];
    if (host_file_calls.rename(path, original) != 0) {
        const int error = errno;
        dos_journal_release_if_idle(file);
        return error;
    }
    // The mark that ties the new file to the one set aside, so that a repair
    // never puts that one over a file made since. Its name and the committed
    // file's new one are on the device before a new file takes the old
    // name: a file system that may put name operations on the device out of
    // order could otherwise keep the new name and lose the committed file.
    const int marker_fd =
        file_open_above_console(marker, HOST_OPEN_WRITE | HOST_OPEN_CREATE | HOST_OPEN_EXCLUSIVE, 0644);
    int error = marker_fd < 0 ? errno : dos_journal_sync_directory(path);
    if (error != 0) {
        if (marker_fd >= 0) {
            host_file_calls.close(marker_fd);
            host_file_calls.unlink(marker);
        }
        host_file_calls.rename(original, path);
        dos_journal_release_if_idle(file);
        return error;
    }
    f.undo = DosUndo::RESTORE_ORIGINAL;
    const uint32_t mode = target.permissions & 07777;
    const int fd = file_open_above_console(path, NEW_FILE_FLAGS, mode);
    error = fd < 0 ? errno : 0;
    HostFileInfo info;
    if (error == 0) error = settle_new_file(fd, mode, true, info);
    if (error == 0) error = write_mark(marker_fd, info, true);
    host_file_calls.close(marker_fd);
    if (error != 0) {
        if (fd >= 0) {
            host_file_calls.close(fd);
            host_file_calls.unlink(path);
        }
        // The committed file goes back under its name, and then its mark.
        host_file_calls.rename(original, path);
        host_file_calls.unlink(marker);
        f.undo = DosUndo::NOTHING;
        dos_journal_release_if_idle(file);
        return error;
    }
    f.device = info.device;
    f.inode = info.inode;
    return hold(file, fd, fd_out, file_out);
}
