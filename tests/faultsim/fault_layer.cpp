// Linked into a test build of termset: wraps every entry of the host's
// file-call table, counts the calls, and at the chosen call fails it with
// the chosen errno, or kills the process on the spot (no handler, no
// clean-up, nothing flushed) before the call is made.
//
//   BREVANDOR_FAULT_AT=N       the call, counted from 1
//   BREVANDOR_FAULT_ERRNO=E    fail it with errno E, by its name (EIO) so
//                              that a build for another system takes it
//   BREVANDOR_FAULT_CRASH=1    or die there by SIGKILL
//   BREVANDOR_FAULT_HOLD=N     before call N, create the file named by
//   BREVANDOR_FAULT_HOLD_FILE  and wait until it is gone: the run is held
//                              there while another starts
//   BREVANDOR_FAULT_TRACE=F    write one line per call to F: its number,
//                              the call's name, and what it works on: for
//                              open the access ("read", "write", "rw"),
//                              "create" when it may create the file,
//                              "directory" for a directory, and the name; for close "written" when
//                              data went out through the descriptor, and
//                              the name it was opened by; around every
//                              wait for a key a line "- wait" before its
//                              commit and "- key" once the key is read, so
//                              that the calls between them are known as
//                              the commit's
//   BREVANDOR_FAULT_RECORD=F   write to F what each call that succeeded
//                              did to the files, a line each after the
//                              call's number, for a model of the disk to
//                              replay: "open FD FLAGS DEVICE INODE PATH",
//                              "pwrite FD OFFSET HEX", "ftruncate FD
//                              LENGTH", "fchmod FD MODE", "unlink PATH",
//                              "rename FROM\tTO", "fsync FD", "dup FD NEW",
//                              "close FD"
//   BREVANDOR_FAULT_TAG_INODES=1  every inode number the calls give has
//                              bit 62 set, so that it differs from every
//                              file's of the disk
//   BREVANDOR_FAULT_INODES=F   lines "DEVICE INODE AS": the file of that
//                              identity is given inode number AS, so that
//                              a file written again for a test keeps the
//                              identity its companions were made for
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <unistd.h>
#endif

#include "platform/host.h"
#include "platform/system/file_calls.h"

namespace {

HostFileCalls real;
int (*real_read)() = nullptr;
long calls = 0;
long fault_at = 0;
int fault_errno = 0;
bool crash = false;
std::FILE* trace_file = nullptr;
constexpr int TRACKED_FDS = 4096;
bool written[TRACKED_FDS];
// Descriptors that hold a lock: their close lets go of it.
bool locked[TRACKED_FDS];
char names[TRACKED_FDS][64];

// A line of the trace, out before the next call is made: a kill loses none.
void trace(const char* format, ...) {
    if (trace_file == nullptr) return;
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(trace_file, format, arguments);
    va_end(arguments);
}

std::FILE* record_file = nullptr;

// One line of the record, for the call just made.
void record(const char* format, ...) {
    if (record_file == nullptr) return;
    std::fprintf(record_file, "%ld ", calls);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(record_file, format, arguments);
    va_end(arguments);
    std::fputc('\n', record_file);
    std::fflush(record_file);
}

void record_bytes(int fd, const void* bytes, int64_t count, int64_t offset) {
    if (record_file == nullptr || count <= 0) return;
    std::fprintf(record_file, "%ld pwrite %d %lld ", calls, fd, static_cast<long long>(offset));
    const auto* b = static_cast<const unsigned char*>(bytes);
    for (int64_t i = 0; i < count; ++i) std::fprintf(record_file, "%02x", b[i]);
    std::fputc('\n', record_file);
    std::fflush(record_file);
}

constexpr uint64_t TAG_BIT = uint64_t{1} << 62;
bool tag_inodes = false;
constexpr int INODE_MAP_SIZE = 256;
struct { uint64_t device, inode, as; } inode_map[INODE_MAP_SIZE];
int inode_map_count = 0;

void load_inode_map(const char* path) {
    std::FILE* in = std::fopen(path, "rb");
    if (in == nullptr) return;
    unsigned long long device = 0, inode = 0, as = 0;
    while (inode_map_count < INODE_MAP_SIZE && std::fscanf(in, "%llu %llu %llu", &device, &inode, &as) == 3) {
        inode_map[inode_map_count++] = {device, inode, as};
    }
    std::fclose(in);
}

// The identity a test wants the file to have.
void translate(int result, HostFileInfo* info) {
    if (result != 0) return;
    for (int i = 0; i < inode_map_count; ++i) {
        if (inode_map[i].device == info->device && inode_map[i].inode == info->inode) {
            info->inode = inode_map[i].as;
            return;
        }
    }
    if (tag_inodes) info->inode |= TAG_BIT;
}

void pause_a_moment() {
#ifdef _WIN32
    Sleep(2);
#else
    usleep(2000);
#endif
}

long hold_at = 0;
const char* hold_file = nullptr;

// Says it is held by making the hold file, and waits until it is removed
// (at most a minute).
void hold_here() {
    std::FILE* made = std::fopen(hold_file, "wb");
    if (made == nullptr) return;
    std::fclose(made);
    for (int waited = 0; waited < 30000; ++waited) {
        std::FILE* still = std::fopen(hold_file, "rb");
        if (still == nullptr) return;
        std::fclose(still);
        pause_a_moment();
    }
}

// Dies on the spot, as a kill would end it: no handler, no clean-up.
[[noreturn]] void die_at_once() {
#ifdef _WIN32
    TerminateProcess(GetCurrentProcess(), 128 + 9);
#else
    kill(getpid(), SIGKILL);
#endif
    std::abort();
}

const char* last_part(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

void remember(int fd, const char* path) {
    if (fd < 0 || fd >= TRACKED_FDS) return;
    written[fd] = false;
    locked[fd] = false;
    std::snprintf(names[fd], sizeof names[fd], "%s", last_part(path));
}

const char* name_of(int fd) { return fd >= 0 && fd < TRACKED_FDS ? names[fd] : ""; }

// True when this call is to fail; errno is then set.
bool strike(const char* name, const char* detail) {
    ++calls;
    trace("%ld %s %s\n", calls, name, detail);
    if (calls == hold_at && hold_file != nullptr) hold_here();
    if (calls != fault_at) return false;
    if (crash) die_at_once();
    errno = fault_errno;
    return true;
}

void mark_written(int fd) {
    if (fd >= 0 && fd < TRACKED_FDS) written[fd] = true;
}

int fault_open(const char* path, int flags, uint32_t mode) {
    const int access = flags & HOST_OPEN_READ_WRITE;
    char detail[128];
    std::snprintf(detail, sizeof detail, "%s%s%s %s",
                  access == HOST_OPEN_READ ? "read" : access == HOST_OPEN_WRITE ? "write" : "rw",
                  (flags & HOST_OPEN_CREATE) != 0 ? " create" : "",
                  (flags & HOST_OPEN_DIRECTORY) != 0 ? " directory" : "",
                  last_part(path));
    if (strike("open", detail)) return -1;
    const int fd = real.open(path, flags, mode);
    remember(fd, path);
    if (fd >= 0 && record_file != nullptr) {
        HostFileInfo info{};
        translate(real.fstat(fd, &info), &info);
        record("open %d %d %llu %llu %s", fd, flags, static_cast<unsigned long long>(info.device),
               static_cast<unsigned long long>(info.inode), path);
    }
    return fd;
}
int fault_close(int fd) {
    const bool was_written = fd >= 0 && fd < TRACKED_FDS && written[fd];
    const bool was_locked = fd >= 0 && fd < TRACKED_FDS && locked[fd];
    char detail[96];
    std::snprintf(detail, sizeof detail, "%s%s%s", was_written ? "written " : "", was_locked ? "locked " : "",
                  name_of(fd));
    if (strike("close", detail)) {
        // A failed close still releases the descriptor, as on Linux.
        real.close(fd);
        record("close %d", fd);
        errno = fault_errno;
        return -1;
    }
    const int closed = real.close(fd);
    record("close %d", fd);
    return closed;
}
int64_t fault_pread(int fd, void* bytes, size_t count, int64_t offset) {
    return strike("pread", "") ? -1 : real.pread(fd, bytes, count, offset);
}
int64_t fault_pwrite(int fd, const void* bytes, size_t count, int64_t offset) {
    if (strike("pwrite", name_of(fd))) return -1;
    mark_written(fd);
    const int64_t written_count = real.pwrite(fd, bytes, count, offset);
    record_bytes(fd, bytes, written_count, offset);
    return written_count;
}
int64_t fault_write(int fd, const void* bytes, size_t count) {
    if (strike("write", "")) return -1;
    mark_written(fd);
    return real.write(fd, bytes, count);
}
int fault_fstat(int fd, HostFileInfo* info) {
    if (strike("fstat", "")) return -1;
    const int result = real.fstat(fd, info);
    translate(result, info);
    return result;
}
int fault_stat(const char* path, HostFileInfo* info) {
    if (strike("stat", last_part(path))) return -1;
    const int result = real.stat(path, info);
    translate(result, info);
    return result;
}
int fault_lstat(const char* path, HostFileInfo* info) {
    if (strike("lstat", last_part(path))) return -1;
    const int result = real.lstat(path, info);
    translate(result, info);
    return result;
}
int fault_fsync(int fd) {
    if (strike("fsync", name_of(fd))) return -1;
    const int synced = real.fsync(fd);
    if (synced == 0) record("fsync %d", fd);
    return synced;
}
int fault_ftruncate(int fd, int64_t length) {
    if (strike("ftruncate", "")) return -1;
    mark_written(fd);
    const int cut = real.ftruncate(fd, length);
    if (cut == 0) record("ftruncate %d %lld", fd, static_cast<long long>(length));
    return cut;
}
int fault_fchmod(int fd, uint32_t mode) {
    if (strike("fchmod", "")) return -1;
    const int changed = real.fchmod(fd, mode);
    if (changed == 0) record("fchmod %d %u", fd, static_cast<unsigned>(mode));
    return changed;
}
int fault_unlink(const char* path) {
    if (strike("unlink", last_part(path))) return -1;
    const int removed = real.unlink(path);
    if (removed == 0) record("unlink %s", path);
    return removed;
}
int fault_rename(const char* from, const char* to) {
    if (strike("rename", last_part(from))) return -1;
    const int renamed = real.rename(from, to);
    if (renamed == 0) record("rename %s\t%s", from, to);
    return renamed;
}
int64_t fault_read_directory(int fd, char* names, size_t size) {
    return strike("read_directory", "") ? -1 : real.read_directory(fd, names, size);
}
int fault_reserve(int fd, int64_t offset, int64_t length) {
    return strike("reserve", name_of(fd)) ? -1 : real.reserve(fd, offset, length);
}
int64_t fault_file_size_limit() { return strike("file_size_limit", "") ? -1 : real.file_size_limit(); }
int64_t fault_read_link(const char* path, char* text, size_t size) {
    return strike("read_link", last_part(path)) ? -1 : real.read_link(path, text, size);
}
int fault_lock(int fd, int wait_ms) {
    if (strike("lock", name_of(fd))) return -1;
    const int result = real.lock(fd, wait_ms);
    if (result == 0 && fd >= 0 && fd < TRACKED_FDS) locked[fd] = true;
    return result;
}
int fault_dup_above(int fd, int lowest) {
    if (strike("dup_above", "")) return -1;
    const int moved = real.dup_above(fd, lowest);
    remember(moved, name_of(fd));
    if (moved >= 0) record("dup %d %d", fd, moved);
    return moved;
}

int traced_read() {
    trace("- wait\n");
    const int key = real_read();
    trace("- key\n");
    return key;
}

// The errno values the driver asks for, by name: their numbers differ
// between systems.
int errno_named(const char* name) {
    static const struct { const char* name; int value; } names[] = {
        {"ENOSPC", ENOSPC}, {"EIO", EIO},     {"EACCES", EACCES},         {"EMFILE", EMFILE},
        {"EPERM", EPERM},   {"EINVAL", EINVAL}, {"EOPNOTSUPP", EOPNOTSUPP}, {"EWOULDBLOCK", EWOULDBLOCK},
    };
    if (name == nullptr) return 0;
    for (const auto& entry : names) {
        if (std::strcmp(entry.name, name) == 0) return entry.value;
    }
    return static_cast<int>(std::strtol(name, nullptr, 10));
}

long number(const char* variable) {
    const char* text = std::getenv(variable);
    return text != nullptr ? std::strtol(text, nullptr, 10) : 0;
}

__attribute__((constructor)) void install_fault_layer() {
    fault_at = number("BREVANDOR_FAULT_AT");
    fault_errno = errno_named(std::getenv("BREVANDOR_FAULT_ERRNO"));
    hold_at = number("BREVANDOR_FAULT_HOLD");
    hold_file = std::getenv("BREVANDOR_FAULT_HOLD_FILE");
    crash = number("BREVANDOR_FAULT_CRASH") != 0;
    if (const char* trace = std::getenv("BREVANDOR_FAULT_TRACE")) {
        trace_file = std::fopen(trace, "wb");
        if (trace_file != nullptr) std::setvbuf(trace_file, nullptr, _IONBF, 0);
    }
    tag_inodes = number("BREVANDOR_FAULT_TAG_INODES") != 0;
    if (const char* map = std::getenv("BREVANDOR_FAULT_INODES")) load_inode_map(map);
    if (const char* record = std::getenv("BREVANDOR_FAULT_RECORD")) {
        record_file = std::fopen(record, "wb");
        if (record_file != nullptr) std::setvbuf(record_file, nullptr, _IOFBF, 1 << 16);
    }
    real = host_file_calls;
    host_file_calls = {fault_open,      fault_close,     fault_pread,     fault_pwrite,
                       fault_write,     fault_fstat,     fault_stat,      fault_lstat,
                       fault_fsync,     fault_ftruncate, fault_fchmod,    fault_unlink,
                       fault_rename,    fault_read_directory, fault_dup_above, fault_reserve,
                       fault_file_size_limit, real.user, real.prepare, fault_read_link, real.drive_root, fault_lock, real.nonce};
    real_read = host().console_read;
    host().console_read = traced_read;
}

}  // namespace
