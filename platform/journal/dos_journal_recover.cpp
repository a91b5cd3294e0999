#include "platform/journal/dos_journal_recover.h"

#include <cerrno>
#include <cstring>

#include "platform/journal/dos_journal_entries.h"
#include "platform/journal/dos_journal_format.h"
#include "platform/journal/dos_journal_lock.h"
#include "platform/system/diagnostic.h"
#include "platform/system/file_calls.h"
#include "platform/system/file_steps.h"

namespace {

// Each companion left alone is told of once a run, on standard error.
constexpr int TOLD_COUNT = 16;
char told[TOLD_COUNT][DOS_COMPANION_PATH_SIZE];
int next_told = 0;
// Entries filled since the start (at most TOLD_COUNT): only they are looked
// at, so that a run touches no page of the table it does not use.
int told_filled = 0;

void tell_left_alone(const char* companion, const char* why) {
    for (int i = 0; i < told_filled; ++i) {
        if (std::strcmp(told[i], companion) == 0) return;
    }
    const size_t length = strnlen(companion, sizeof told[next_told] - 1);
    std::memcpy(told[next_told], companion, length);
    told[next_told][length] = '\0';
    next_told = (next_told + 1) % TOLD_COUNT;
    if (told_filled < TOLD_COUNT) ++told_filled;
    diagnostic(companion, why);
}

constexpr const char* NOT_MADE_FOR_IT = "left as it is: not made for the file beside it as that is now";

constexpr int SWEPT_COUNT = 16;

// What was looked through once this run: a directory with nothing of the
// host's beside its files, or one name of a directory that had something.
struct Swept {
    bool used;
    char text[HOST_PATH_SIZE];
};

Swept swept[SWEPT_COUNT];
int next_swept = 0;
int swept_filled = 0;  // as told_filled

// directory, or directory/name with the name's letters in capitals.
bool swept_key(const char* directory, const char* name, char (&key)[HOST_PATH_SIZE]) {
    const size_t length = std::strlen(directory);
    const size_t name_length = name != nullptr ? std::strlen(name) : 0;
    if (length + 1 + name_length + 1 > sizeof key) return false;
    std::memcpy(key, directory, length + 1);
    if (name == nullptr) return true;
    key[length] = '/';
    for (size_t i = 0; i <= name_length; ++i) key[length + 1 + i] = dos_journal_fold(name[i]);
    return true;
}

bool was_swept(const char* directory, const char* name) {
    char whole[HOST_PATH_SIZE];
    char one[HOST_PATH_SIZE];
    const bool have_whole = swept_key(directory, nullptr, whole);
    const bool have_one = swept_key(directory, name, one);
    for (int i = 0; i < swept_filled; ++i) {
        const Swept& d = swept[i];
        if (!d.used) continue;
        if ((have_whole && std::strcmp(d.text, whole) == 0) || (have_one && std::strcmp(d.text, one) == 0)) return true;
    }
    return false;
}

void mark_swept(const char* directory, const char* name) {
    Swept& d = swept[next_swept];
    if (!swept_key(directory, name, d.text)) return;
    next_swept = (next_swept + 1) % SWEPT_COUNT;
    if (swept_filled < SWEPT_COUNT) ++swept_filled;
    d.used = true;
}

// True when the data file is one this run is changing (the same directory
// reached by another path): what lies beside it is this run's own.
bool in_use_here(const char* path) {
    if (!dos_journal_any_pending()) return false;
    HostFileInfo info;
    if (host_file_calls.lstat(path, &info) != 0) return false;
    return dos_journal_pending(info.device, info.inode) >= 0;
}

// Whether a failure says that the drive or the directory cannot be
// written: what is left there stays until a start that may write.
bool read_only(int error) { return error == EROFS; }

int unlink_existing(const char* path) {
    return host_file_calls.unlink(path) == 0 || errno == ENOENT ? 0 : errno;
}

// How the repair opens what it reads and writes: never through a link, and
// never waiting on a FIFO or a device in the place of a file.
constexpr int REPAIR_OPEN = HOST_OPEN_NO_FOLLOW | HOST_OPEN_NO_WAIT;

// An open descriptor of a regular file, or -1 (closed) for anything else.
int regular_only(int fd) {
    HostFileInfo info;
    if (fd >= 0 && (host_file_calls.fstat(fd, &info) != 0 || info.type != HostFileType::REGULAR)) {
        host_file_calls.close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

int put_back_from_journal(const char* journal, const char* path) {
    const int fd = regular_only(file_open_above_console(journal, HOST_OPEN_READ | REPAIR_OPEN, 0));
    if (fd < 0) return errno == ENOENT ? 0 : errno;
    DosReplay found = DosReplay::NOT_ITS;
    // A file half put back by a repair that was killed holds, piece by
    // piece, the bytes written or the committed ones: the stamp explains it,
    // and the next start goes on.
    int error = dos_journal_replay(fd, path, true, &found);
    host_file_calls.close(fd);
    // On a drive that cannot be written nothing can be put back: the file
    // is read as it is, and put back by the first start that may write.
    if (read_only(error)) {
        tell_left_alone(journal, "left as it is: the drive cannot be written, so its file is read as it is");
        return 0;
    }
    // One that is none of the kit's, or another file's, is left alone.
    if (error == 0 && found == DosReplay::NOT_ITS) tell_left_alone(journal, NOT_MADE_FOR_IT);
    if (error != 0 || found == DosReplay::NOT_ITS) return error;
    error = unlink_existing(journal);
    if (read_only(error)) {
        tell_left_alone(journal, found == DosReplay::INCOMPLETE
                                     ? "left as it is: the drive cannot be written; its header never reached the "
                                       "disk, so nothing was changed"
                                     : "left as it is: the drive cannot be written; its file is put back");
        return 0;
    }
    // One whose header never reached the disk was never acted on: its file
    // was not written, and it only goes.
    if (error == 0 && found == DosReplay::INCOMPLETE) {
        tell_left_alone(journal, "removed: its header never reached the disk, so nothing was changed");
    }
    return error;
}

// A data file that is a link is repaired through it only when the link
// names a regular file of the same directory: a link that leads elsewhere
// could lead out of the drive.
bool links_beside(const char* path) {
    char target[HOST_PATH_SIZE];
    if (host_file_calls.read_link(path, target, sizeof target) <= 0) return false;
    if (std::strchr(target, '/') != nullptr) return false;
    const char* slash = std::strrchr(path, '/');
    const size_t directory = slash != nullptr ? static_cast<size_t>(slash - path + 1) : 0;
    char beside[HOST_PATH_SIZE];
    if (directory + std::strlen(target) + 1 > sizeof beside) return false;
    std::memcpy(beside, path, directory);
    std::memcpy(beside + directory, target, std::strlen(target) + 1);
    HostFileInfo info;
    return host_file_calls.lstat(beside, &info) == 0 && info.type == HostFileType::REGULAR;
}

// A companion of this user's, or of the administrator's, who may change
// every file anyway: a run of root's in a user's kit that was killed left
// it, and the user's next start puts the file back with it. Another user's
// could have been made to change this user's file.
bool trusted_owner(const HostFileInfo& info) { return info.owner == host_file_calls.user() || info.owner == 0; }

// What the repair may act on: a companion that is a regular file of this
// user or of root, beside a data file that is a regular file, a link to one beside it,
// or not there. Anything else (a link that leads elsewhere; a directory, a
// FIFO or a device; a file of another user) is left alone, and told of.
// Answers nullptr, or why the companion is left alone.
const char* why_not_repaired(const char* companion, const char* path) {
    HostFileInfo info;
    if (host_file_calls.lstat(companion, &info) != 0) return "left as it is: it cannot be looked at";
    if (info.type != HostFileType::REGULAR || !trusted_owner(info)) {
        return "left as it is: not a plain file of this user";
    }
    if (host_file_calls.lstat(path, &info) != 0) {
        return errno == ENOENT ? nullptr : "left as it is: the file beside it cannot be looked at";
    }
    if (info.type == HostFileType::REGULAR || (info.type == HostFileType::LINK && links_beside(path))) {
        return nullptr;
    }
    return "left as it is: the file beside it is not a plain file of this directory";
}

bool exists(const char* path) {
    HostFileInfo info;
    return host_file_calls.lstat(path, &info) == 0;
}

// A new file that a killed run was making: the file of its name is as
// committed, and the part only goes. Not flushed: a part that comes back
// after a cut goes again. One that this run is making is its own.
int remove_part(const char* part) {
    HostFileInfo info;
    if (host_file_calls.lstat(part, &info) != 0) return errno == ENOENT ? 0 : errno;
    if (dos_journal_pending(info.device, info.inode) >= 0) return 0;
    if (info.type != HostFileType::REGULAR || !trusted_owner(info)) {
        tell_left_alone(part, "left as it is: not a plain file of this user");
        return 0;
    }
    return unlink_existing(part);
}

// companion is a host path that ends in one of the host's suffixes: the
// data file beside it is put back as it was committed.
int put_back(const char* companion, bool* changed) {
    const size_t length = std::strlen(companion);
    const char* suffix = dos_journal_suffix_of(companion, length);
    if (suffix == nullptr) return 0;
    if (suffix == DOS_PART_SUFFIX) return remove_part(companion);
    char path[DOS_COMPANION_PATH_SIZE];
    const size_t path_length = length - std::strlen(suffix);
    if (path_length >= sizeof path) return 0;
    std::memcpy(path, companion, path_length);
    path[path_length] = '\0';
    if (in_use_here(path)) return 0;
    // Put back already, with another of the file's companions.
    if (!exists(companion)) return 0;
    if (const char* why = why_not_repaired(companion, path)) {
        tell_left_alone(companion, why);
        return 0;
    }
    const int error = put_back_from_journal(companion, path);
    if (error == 0) *changed = true;
    return error;
}

// The length of the name a file had before the host moved it aside to
// free that name (NAME~N-PROCESS, on Windows, where an open file's name is
// not freed by its removal), or 0 when name is no such name.
size_t aside_of(const char* name, size_t length) {
    size_t at = length;
    const auto digits_before = [&](char mark) {
        const size_t end = at;
        while (at > 0 && name[at - 1] >= '0' && name[at - 1] <= '9') --at;
        if (at == end || at == 0 || name[at - 1] != mark) return false;
        --at;
        return true;
    };
    return digits_before('-') && digits_before('~') ? at : 0;
}

// A name moved aside and not removed, as when the run was killed between
// the two steps: of a companion, the lock file or the data file to be
// opened (its committed file has the name now), a plain file of this
// user's. It goes, if it can; nothing reads it.
int remove_aside(const char* directory, const char* name, size_t base_length, const char* wanted, bool* changed) {
    const char* suffix = dos_journal_suffix_of(name, base_length);
    const size_t data_length = suffix != nullptr ? base_length - std::strlen(suffix) : base_length;
    const bool lock = base_length == sizeof DOS_LOCK_NAME - 1 && std::memcmp(name, DOS_LOCK_NAME, base_length) == 0;
    if (!lock && !dos_journal_same_name(name, data_length, wanted)) return 0;
    char aside[DOS_COMPANION_PATH_SIZE];
    const size_t directory_length = std::strlen(directory);
    const size_t length = std::strlen(name);
    if (directory_length + 1 + length + 1 > sizeof aside) return 0;
    std::memcpy(aside, directory, directory_length);
    aside[directory_length] = '/';
    std::memcpy(aside + directory_length + 1, name, length + 1);
    HostFileInfo info;
    if (host_file_calls.lstat(aside, &info) != 0) return errno == ENOENT ? 0 : errno;
    if (info.type != HostFileType::REGULAR || info.owner != host_file_calls.user()) {
        tell_left_alone(aside, "left as it is: not a plain file of this user");
        return 0;
    }
    // One this run still holds open is removed already, and goes with
    // its close: a failure here stops nothing.
    if (unlink_existing(aside) == 0) *changed = true;
    return 0;
}

// A sweep puts back only the file that is to be opened: what lies beside a
// file that the program never opens is not the program's to act on.
struct Sweep {
    const char* directory;
    const char* wanted;  // the name to be opened, in any case
    int error;
    bool changed;
    bool saw_companion;
};

bool visit(const char* name, void* context) {
    auto& sweep = *static_cast<Sweep*>(context);
    const size_t length = std::strlen(name);
    if (const size_t base_length = aside_of(name, length)) {
        sweep.error = remove_aside(sweep.directory, name, base_length, sweep.wanted, &sweep.changed);
        return sweep.error == 0;
    }
    const char* suffix = dos_journal_suffix_of(name, length);
    if (suffix == nullptr) return true;
    sweep.saw_companion = true;
    if (!dos_journal_same_name(name, length - std::strlen(suffix), sweep.wanted)) return true;
    char companion[DOS_COMPANION_PATH_SIZE];
    const size_t directory_length = std::strlen(sweep.directory);
    if (directory_length + 1 + length + 1 > sizeof companion) return true;
    std::memcpy(companion, sweep.directory, directory_length);
    companion[directory_length] = '/';
    std::memcpy(companion + directory_length + 1, name, length + 1);
    sweep.error = put_back(companion, &sweep.changed);
    return sweep.error == 0;
}

// A directory that may be searched but not read: only the named file's
// companions can be looked for.
int put_back_named(const char* path, bool* changed) {
    for (const char* suffix : DOS_COMPANION_SUFFIXES) {
        char companion[DOS_COMPANION_PATH_SIZE];
        if (!dos_journal_companion(path, suffix, companion, sizeof companion)) continue;
        HostFileInfo info;
        if (host_file_calls.lstat(companion, &info) != 0) {
            if (errno == ENOENT) continue;
            return errno;
        }
        if (const int error = put_back(companion, changed)) return error;
    }
    return 0;
}

}  // namespace

namespace {

// What a journal's stamp says of the file it was made for.
enum class DosJudged : uint8_t {
    RUNS,       // as its run left it
    UNTOUCHED,  // its run never began to write it
    OTHER,      // its run's writes do not explain it: another changed it since
};

// The pieces of the stamp as the file holds them now.
unsigned char file_bytes[DOS_STAMP_PIECES][DOS_STAMP_SECTOR];

// Reads the record at at of the journal into dos_journal_buffer: its offset
// and length, or false where no whole record is.
bool next_record(int journal_fd, uint64_t nonce, int64_t committed, int64_t at, int64_t* offset, uint32_t* bytes,
                 int* error) {
    size_t got = 0;
    uint32_t check = 0;
    *error = file_read_at(journal_fd, dos_journal_buffer, DOS_JOURNAL_RECORD_HEADER_SIZE, at, &got);
    // A record holds committed bytes: they lie inside the committed length.
    if (*error != 0 || got < DOS_JOURNAL_RECORD_HEADER_SIZE || !dos_journal_get_record_header(offset, bytes, &check) ||
        *offset < 0 || *offset + static_cast<int64_t>(*bytes) > committed) {
        return false;
    }
    *error = file_read_at(journal_fd, dos_journal_buffer + DOS_JOURNAL_RECORD_HEADER_SIZE, *bytes,
                          at + static_cast<int64_t>(DOS_JOURNAL_RECORD_HEADER_SIZE), &got);
    return *error == 0 && got == *bytes && dos_journal_check(nonce, *offset, *bytes) == check;
}

bool all_zero(const unsigned char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i] != 0) return false;
    }
    return true;
}

// What the stamp says of the file (open at fd, of length size): whether the
// run's writes explain it. Each piece that the file holds must be the bytes
// written there, the committed bytes a record holds, or (past the
// committed length) a hole. A piece of committed bytes that no whole record
// holds was never written: its records never reached the disk, and so its
// write never began.
DosJudged judge(int fd, int64_t size, const DosStamp& stamp, int journal_fd, uint64_t nonce, int64_t committed,
                int* error) {
    *error = 0;
    if ((stamp.flags & DOS_STAMP_CHANGED) == 0) return DosJudged::UNTOUCHED;
    if ((stamp.flags & DOS_STAMP_UNTOLD) != 0) return DosJudged::RUNS;
    if (size < stamp.shortest || size > stamp.longest) return DosJudged::OTHER;
    bool unexplained[DOS_STAMP_PIECES] = {};
    int left = 0;
    for (uint32_t i = 0; i < stamp.count; ++i) {
        const DosStampPiece& piece = stamp.pieces[i];
        const int64_t from = piece.from;
        // Past the end: the file was cut, or the write never reached it.
        if (from >= size) continue;
        // Partly there: no length that the run's writes and cuts set lies
        // inside a piece (a sector is written whole, a cut inside one is
        // untold), so only a power cut's hole explains it: zeros. Anything
        // else is a copy of another length, and another's.
        if (from + piece.length > size) {
            size_t got = 0;
            const auto present = static_cast<size_t>(size - from);
            *error = file_read_at(fd, file_bytes[i], present, from, &got);
            if (*error != 0 || got < present || !all_zero(file_bytes[i], present)) return DosJudged::OTHER;
            continue;
        }
        size_t got = 0;
        *error = file_read_at(fd, file_bytes[i], piece.length, from, &got);
        if (*error != 0) return DosJudged::OTHER;
        if (got < piece.length) continue;
        if (dos_journal_piece_check(file_bytes[i], piece.length) == piece.check) continue;
        if (from >= committed) {
            if (all_zero(file_bytes[i], piece.length)) continue;
            return DosJudged::OTHER;
        }
        unexplained[i] = true;
        ++left;
    }
    // The rest must be the committed bytes.
    for (int64_t at = DOS_STAMPED_RECORDS_AT; left > 0;) {
        int64_t offset = 0;
        uint32_t bytes = 0;
        if (!next_record(journal_fd, nonce, committed, at, &offset, &bytes, error)) break;
        for (uint32_t i = 0; i < stamp.count; ++i) {
            const DosStampPiece& piece = stamp.pieces[i];
            const int64_t from = piece.from;
            if (!unexplained[i] || from < offset || from + piece.length > offset + static_cast<int64_t>(bytes)) continue;
            const unsigned char* saved = dos_journal_buffer + DOS_JOURNAL_RECORD_HEADER_SIZE + (from - offset);
            if (std::memcmp(file_bytes[i], saved, piece.length) != 0) return DosJudged::OTHER;
            unexplained[i] = false;
            --left;
        }
        at += static_cast<int64_t>(DOS_JOURNAL_RECORD_HEADER_SIZE + bytes);
    }
    return *error != 0 ? DosJudged::OTHER : DosJudged::RUNS;
}

}  // namespace

int dos_journal_replay(int journal_fd, const char* path, bool judged, DosReplay* found) {
    unsigned char header[DOS_STAMPED_RECORDS_AT];
    size_t got = 0;
    *found = DosReplay::NOT_ITS;
    if (const int error = file_read_at(journal_fd, header, sizeof header, 0, &got)) return error;
    // Zeros where the header goes, or the start of a header cut short: a
    // journal whose first page never reached the disk. It is flushed before
    // its file is first written, so the change never began. Anything else
    // without a whole header is not the kit's.
    if (got < DOS_JOURNAL_HEADER_SIZE || all_zero(header, DOS_JOURNAL_HEADER_SIZE)) {
        const size_t looked = got < DOS_JOURNAL_HEADER_SIZE ? got : DOS_JOURNAL_HEADER_SIZE;
        if (all_zero(header, looked) || (got < DOS_JOURNAL_HEADER_SIZE && dos_journal_header_begins(header, got))) {
            *found = DosReplay::INCOMPLETE;
        }
        return 0;
    }
    int64_t length = 0;
    DosCompanionOwner owner{};
    // A length that no DOS file has is no journal of the kit's.
    if (!dos_journal_get_header(header, &length, &owner) || length < 0 || length >= HOST_DOS_FILE_SIZE_LIMIT) {
        return 0;
    }
    // A stamp that did not reach the disk whole was never followed by a
    // write: the records alone tell the rest.
    DosStamp stamp{};
    const bool stamp_holds = got == sizeof header &&
                             dos_journal_get_stamp(header + DOS_JOURNAL_HEADER_SIZE, owner.nonce, &stamp);
    // The data file was checked to be a file or a link to one beside it.
    const int fd = regular_only(file_open_above_console(path, HOST_OPEN_READ_WRITE | HOST_OPEN_NO_WAIT, 0));
    if (fd < 0) return errno == ENOENT ? 0 : errno;
    // The journal was made for this very file, not one put in its place since:
    HostFileInfo info;
    if (host_file_calls.fstat(fd, &info) != 0) {
        const int error = errno;
        host_file_calls.close(fd);
        return error;
    }
    // By its inode alone: a disk mounted again, a USB stick in another
    // port, takes another device number, and its files are the same. The
    // stamp tells the rest.
    if (info.inode != owner.inode) {
        host_file_calls.close(fd);
        return 0;
    }
    int error = 0;
    if (judged && stamp_holds) {
        const DosJudged judgement = judge(fd, info.size, stamp, journal_fd, owner.nonce, length, &error);
        if (error != 0 || judgement != DosJudged::RUNS) {
            // A file its run never began to write has nothing to put back;
            // one that its run's writes do not explain is another's now.
            host_file_calls.close(fd);
            if (error == 0 && judgement == DosJudged::UNTOUCHED) *found = DosReplay::PUT_BACK;
            return error;
        }
    }
    for (int64_t at = DOS_STAMPED_RECORDS_AT; error == 0;) {
        int64_t offset = 0;
        uint32_t bytes = 0;
        if (!next_record(journal_fd, owner.nonce, length, at, &offset, &bytes, &error)) break;
        size_t done = 0;
        error = file_write_at(fd, dos_journal_buffer + DOS_JOURNAL_RECORD_HEADER_SIZE, bytes, offset, &done);
        if (error == 0 && done < bytes) error = ENOSPC;
        at += static_cast<int64_t>(DOS_JOURNAL_RECORD_HEADER_SIZE + bytes);
    }
    if (error == 0 && host_file_calls.ftruncate(fd, length) != 0) error = errno;
    if (error == 0 && host_file_calls.fsync(fd) != 0) error = errno;
    host_file_calls.close(fd);
    if (error == 0) *found = DosReplay::PUT_BACK;
    return error;
}

namespace {

// The directory of path (its first directory_length bytes) into directory;
// the last part of path, the name to be opened.
const char* split_path(const char* path, size_t directory_length, char (&directory)[HOST_PATH_SIZE]) {
    const size_t length = directory_length < sizeof directory ? directory_length : sizeof directory - 1;
    std::memcpy(directory, path, length);
    directory[length] = '\0';
    return path[length] == '/' ? path + length + 1 : path + length;
}

}  // namespace

int dos_journal_sweep(const char* path, size_t directory_length) {
    char directory[HOST_PATH_SIZE];
    const char* wanted = split_path(path, directory_length, directory);
    Sweep sweep = {directory, wanted, 0, false, false};
    int error = file_list_directory(directory, visit, &sweep);
    if (error == 0) error = sweep.error;
    const bool readable = error != EACCES && error != EPERM;
    if (!readable) error = put_back_named(path, &sweep.changed);
    if (sweep.changed) {
        const int synced = file_sync_parent(path);
        if (error == 0) error = synced;
    }
    // A missing directory is for the name look-up to report.
    if (error == ENOENT || error == ENOTDIR) return 0;
    if (error == 0 && readable) mark_swept(directory, sweep.saw_companion ? wanted : nullptr);
    return error;
}

namespace {

// A companion, a lock file a killed run left (where directories have no
// lock of their own: the start takes the lock, and so removes it), or a
// name moved aside.
bool stop_at_companion(const char* name, void* context) {
    const size_t length = std::strlen(name);
    if (dos_journal_suffix_of(name, length) == nullptr && std::strcmp(name, DOS_LOCK_NAME) != 0 &&
        aside_of(name, length) == 0) {
        return true;
    }
    *static_cast<bool*>(context) = true;
    return false;
}

}  // namespace

int dos_journal_recover(const char* path, size_t directory_length) {
    char directory[HOST_PATH_SIZE];
    const char* wanted = split_path(path, directory_length, directory);
    if (was_swept(directory, wanted)) return 0;
    // A directory with nothing of the host's beside its files needs no
    // lock: what a live run makes there later is its own.
    bool companions = false;
    const int listed = file_list_directory(directory, stop_at_companion, &companions);
    if (listed == 0 && !companions) {
        mark_swept(directory, nullptr);
        return 0;
    }
    // A missing directory is for the name look-up to report; one that may be
    // searched but not read has its named file's companions looked for.
    if (listed == ENOENT || listed == ENOTDIR) return 0;
    if (listed != 0 && listed != EACCES && listed != EPERM) return listed;
    // Only under the directory's lock: what a live run keeps beside its
    // files is its own. While another run holds it, the directory is left
    // as it is, and looked at again when this run takes the lock.
    bool newly = false;
    const int locked = dos_journal_lock(path, directory_length, DOS_LOCK_START_WAIT_MS, &newly);
    if (locked == EWOULDBLOCK) return 0;
    if (locked != 0 && !dos_journal_lock_impossible(locked)) return locked;
    const int error = dos_journal_sweep(path, directory_length);
    dos_journal_unlock_idle();
    return error;
}

void dos_journal_forget_directories() {
    for (int i = 0; i < swept_filled; ++i) swept[i].used = false;
    next_swept = 0;
    swept_filled = 0;
    for (int i = 0; i < told_filled; ++i) told[i][0] = '\0';
    next_told = 0;
    told_filled = 0;
}
