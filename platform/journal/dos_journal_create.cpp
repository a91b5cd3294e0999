#include "platform/journal/dos_journal_create.h"

#include <cerrno>
#include <cstring>

#include "platform/journal/dos_journal.h"
#include "platform/journal/dos_journal_entries.h"
#include "platform/journal/dos_journal_format.h"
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

// A file that a new one may replace at its commit keeps everything of it
// until then, at no copying cost: a plain file of this user with one name
// that no open handle writes. Any other (a link, one of several names,
// another user's file) is written in place, its bytes journalled.
bool can_replace(const HostFileInfo& entry, int file) {
    return (entry.type == HostFileType::REGULAR) && entry.links == 1 && entry.owner == host_file_calls.user() &&
           (file < 0 || (dos_journal_files[file].handles == 0 && dos_journal_files[file].undo == DosUndo::NOTHING));
}

int hold(int file, int fd, int* fd_out, int* file_out) {
    ++dos_journal_files[file].handles;
    *fd_out = fd;
    *file_out = file;
    return 0;
}

// Makes the new file for the entry as NAME+part, with that mode. Nothing of
// it needs to be on the device before its commit: until then NAME is as
// committed, and a part that a kill or a cut leaves only goes.
int make_part(int file, uint32_t mode, bool exactly, int* fd_out) {
    DosJournalFile& f = dos_journal_files[file];
    char part[DOS_COMPANION_PATH_SIZE];
    // The part is reached under its name while it is made: it fits a path.
    if (!dos_journal_companion(f.path, DOS_PART_SUFFIX, part, HOST_PATH_SIZE)) return ENAMETOOLONG;
    HostFileInfo directory;
    if (const int error = file_stat_parent(f.path, &directory)) return error;
    const int fd = file_open_above_console(part, NEW_FILE_FLAGS, mode);
    if (fd < 0) return errno;
    HostFileInfo info;
    const int error = settle_new_file(fd, exactly ? mode : mode & 0700, exactly, info);
    if (error != 0) {
        host_file_calls.close(fd);
        host_file_calls.unlink(part);
        return error;
    }
    f.undo = DosUndo::MADE_ASIDE;
    f.device = info.device;
    f.inode = info.inode;
    f.directory_device = directory.device;
    f.directory_inode = directory.inode;
    *fd_out = fd;
    return 0;
}

}  // namespace

int dos_journal_create_new(const char* path, bool read_only, int* fd_out, int* file_out) {
    if (const int error = dos_journal_claim(path)) return error;
    // The look-up before the claim found no file. Another run may have made
    // one while this one waited for the lock: a create that went on would
    // replace that run's file, and its changes would be lost.
    if (const int error = dos_journal_name_as_found(path, 0)) return error;
    const int file = dos_journal_new_entry(path);
    if (file < 0) return EMFILE;
    // Its owner may read it and, unless it was created read-only, write it.
    int fd = -1;
    const int error = make_part(file, read_only ? 0444 : 0666, false, &fd);
    if (error != 0) {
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
        for (int i = 0; i < dos_journal_files_end(); ++i) {
            const DosJournalFile& f = dos_journal_files[i];
            if (f.used && f.device == target.device && f.inode == target.inode) file = i;
        }
    }
    dos_journal_caches.forget_held(target.device, target.inode);
    const bool made_here = file >= 0 && dos_journal_files[file].undo == DosUndo::MADE_ASIDE;
    if (!made_here) {
        if (const int error = dos_journal_name_as_found(path, entry.inode)) return error;
    }

    // Made since the last commit point: undone whole anyway.
    if (made_here) {
        const int fd = file_open_above_console(path, HOST_OPEN_READ_WRITE | HOST_OPEN_TRUNCATE, 0);
        if (fd < 0) return errno;
        return hold(file, fd, fd_out, file_out);
    }

    if (!can_replace(entry, file)) {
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

    // The committed file stays under its name until the new one's commit
    // replaces it; the new one has its permissions.
    if (file < 0) file = dos_journal_new_entry(path);
    if (file < 0) return EMFILE;
    int fd = -1;
    const int error = make_part(file, target.permissions & 07777, true, &fd);
    if (error != 0) {
        dos_journal_release_if_idle(file);
        return error;
    }
    dos_journal_files[file].replaced_inode = entry.inode;
    return hold(file, fd, fd_out, file_out);
}

bool dos_journal_made_as(const char* path, char* part, size_t size) {
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) return false;
    for (int i = 0; i < dos_journal_files_end(); ++i) {
        const DosJournalFile& f = dos_journal_files[i];
        if (!f.used || f.undo != DosUndo::MADE_ASIDE) continue;
        const char* name = std::strrchr(f.path, '/');
        if (name == nullptr || !dos_journal_same_name(name + 1, std::strlen(name + 1), slash + 1)) continue;
        // The same directory, reached by this path or by another.
        if (!dos_journal_same_directory(f.path, path)) {
            HostFileInfo info;
            if (file_stat_parent(path, &info) != 0 || info.device != f.directory_device ||
                info.inode != f.directory_inode) {
                continue;
            }
        }
        return dos_journal_companion(f.path, DOS_PART_SUFFIX, part, size);
    }
    return false;
}
