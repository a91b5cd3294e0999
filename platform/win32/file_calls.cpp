// The table of file calls on Windows: each entry over the Win32 call that
// does its work, descriptors as slots of the handle table, Win32 errors
// put into errno values once (win32_errors.cpp). Windows' own ways are
// made DOS's here: the read-only attribute holds for every user, a DOS
// device name never opens a device, and a delete that leaves the file is
// a failure.
#include "platform/system/file_calls.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <cwchar>

#include <windows.h>

#include "platform/win32/win32_errors.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_paths.h"

namespace {

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The most one ReadFile or WriteFile is asked to move.
constexpr size_t TRANSFER_MAX = size_t{1} << 30;

DWORD disposition_of(int flags) {
    if ((flags & HOST_OPEN_CREATE) == 0) return OPEN_EXISTING;
    return (flags & HOST_OPEN_EXCLUSIVE) != 0 ? CREATE_NEW : OPEN_ALWAYS;
}

DWORD access_of(int flags) {
    if ((flags & HOST_OPEN_DIRECTORY) != 0) return FILE_READ_ATTRIBUTES | FILE_LIST_DIRECTORY | SYNCHRONIZE;
    DWORD access = 0;
    if ((flags & HOST_OPEN_READ) != 0) access |= GENERIC_READ;
    if ((flags & HOST_OPEN_WRITE) != 0) access |= GENERIC_WRITE;
    return access;
}

bool attributes_say_read_only(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
           (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

HostFileType type_of(DWORD attributes, bool see_links) {
    if (see_links && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return HostFileType::LINK;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? HostFileType::DIRECTORY : HostFileType::REGULAR;
}

// What a handle is, in the kit's terms. Something other than a file on a
// disk (a device, a pipe) is OTHER, which the drive refuses.
int info_of(HANDLE handle, bool see_links, HostFileInfo* info) {
    *info = HostFileInfo{};
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        info->type = HostFileType::OTHER;
        info->permissions = 0666;
        info->links = 1;
        return 0;
    }
    BY_HANDLE_FILE_INFORMATION system;
    if (!GetFileInformationByHandle(handle, &system)) return fail_from_last_error();
    info->device = system.dwVolumeSerialNumber;
    info->inode = (uint64_t{system.nFileIndexHigh} << 32) | system.nFileIndexLow;
    info->size = static_cast<int64_t>((uint64_t{system.nFileSizeHigh} << 32) | system.nFileSizeLow);
    info->type = type_of(system.dwFileAttributes, see_links);
    const bool read_only = (system.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    info->permissions = info->type == HostFileType::DIRECTORY ? 0777u : read_only ? 0444u : 0666u;
    info->owner = 0;
    info->links = system.nNumberOfLinks;
    return 0;
}

int set_length(HANDLE handle, int64_t length) {
    FILE_END_OF_FILE_INFO end;
    end.EndOfFile.QuadPart = length;
    return SetFileInformationByHandle(handle, FileEndOfFileInfo, &end, sizeof end) ? 0 : fail_from_last_error();
}

OVERLAPPED at_offset(int64_t offset) {
    OVERLAPPED place{};
    place.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xFFFFFFFFu);
    place.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
    return place;
}

DWORD clipped(size_t count) { return static_cast<DWORD>(count < TRANSFER_MAX ? count : TRANSFER_MAX); }

int system_open(const char* path, int flags, uint32_t permissions) {
    // The printer, which alone appends, may be a device; a data file never.
    if ((flags & HOST_OPEN_APPEND) == 0 && win32_names_device(path)) return fail_with(EACCES);
    wchar_t wide[WIN32_PATH_SIZE];
    if (!win32_wide_path(path, wide)) return -1;
    const bool directory = (flags & HOST_OPEN_DIRECTORY) != 0;
    // The read-only attribute holds for an administrator too.
    if ((flags & HOST_OPEN_WRITE) != 0 && attributes_say_read_only(GetFileAttributesW(wide))) {
        if ((flags & (HOST_OPEN_CREATE | HOST_OPEN_EXCLUSIVE)) == (HOST_OPEN_CREATE | HOST_OPEN_EXCLUSIVE)) {
            return fail_with(EEXIST);
        }
        return fail_with(EACCES);
    }
    DWORD attributes = (permissions & 0222) == 0 ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
    if (directory) attributes |= FILE_FLAG_BACKUP_SEMANTICS;
    if ((flags & HOST_OPEN_NO_FOLLOW) != 0) attributes |= FILE_FLAG_OPEN_REPARSE_POINT;
    const HANDLE handle = CreateFileW(wide, access_of(flags), SHARE_ALL, nullptr, disposition_of(flags),
                                      attributes, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return fail_from_last_error();
    int fd = -1;
    Win32Slot* slot = win32_slot_take(handle, HOST_CONSOLE_FDS, &fd);
    if (slot == nullptr) return -1;
    slot->append = (flags & HOST_OPEN_APPEND) != 0;
    slot->directory = directory;
    HostFileInfo info;
    int error = info_of(handle, (flags & HOST_OPEN_NO_FOLLOW) != 0, &info) == 0 ? 0 : errno;
    if (error == 0 && info.type == HostFileType::LINK) error = ELOOP;
    if (error == 0 && directory && info.type != HostFileType::DIRECTORY) error = ENOTDIR;
    if (error == 0 && directory) {
        const size_t length = wcslen(wide);
        if (length + 3 > WIN32_PATH_SIZE) error = ENAMETOOLONG;
        std::memcpy(slot->pattern, wide, length * sizeof(wchar_t));
        std::memcpy(slot->pattern + (error == 0 ? length : 0), L"\\*", 3 * sizeof(wchar_t));
    }
    if (error == 0 && (flags & HOST_OPEN_TRUNCATE) != 0 && info.size != 0) {
        error = set_length(handle, 0) == 0 ? 0 : errno;
    }
    if (error != 0) {
        win32_slot_release(*slot);
        return fail_with(error);
    }
    return fd;
}

int system_close(int fd) {
    Win32Slot* slot = win32_slot_of(fd);
    return slot == nullptr ? -1 : win32_slot_release(*slot);
}

int64_t system_pread(int fd, void* bytes, size_t count, int64_t offset) {
    Win32Slot* slot = win32_slot_of(fd);
    if (slot == nullptr) return -1;
    if (slot->directory) return fail_with(EISDIR);
    OVERLAPPED place = at_offset(offset);
    DWORD got = 0;
    if (!ReadFile(slot->handle, bytes, clipped(count), &got, &place)) {
        if (GetLastError() == ERROR_HANDLE_EOF) return 0;
        return fail_from_last_error();
    }
    return got;
}

int64_t system_pwrite(int fd, const void* bytes, size_t count, int64_t offset) {
    Win32Slot* slot = win32_slot_of(fd);
    if (slot == nullptr) return -1;
    if (slot->directory) return fail_with(EISDIR);
    OVERLAPPED place = at_offset(offset);
    DWORD put = 0;
    if (!WriteFile(slot->handle, bytes, clipped(count), &put, &place)) return fail_from_last_error();
    return put;
}

int64_t system_write(int fd, const void* bytes, size_t count) {
    Win32Slot* slot = win32_slot_of(fd);
    if (slot == nullptr) return -1;
    DWORD put = 0;
    BOOL done;
    if (slot->append && GetFileType(slot->handle) == FILE_TYPE_DISK) {
        // An offset of all ones writes at the end of the file.
        OVERLAPPED place{};
        place.Offset = 0xFFFFFFFFu;
        place.OffsetHigh = 0xFFFFFFFFu;
        done = WriteFile(slot->handle, bytes, clipped(count), &put, &place);
    } else {
        done = WriteFile(slot->handle, bytes, clipped(count), &put, nullptr);
    }
    return done ? static_cast<int64_t>(put) : fail_from_last_error();
}

int system_fstat(int fd, HostFileInfo* info) {
    Win32Slot* slot = win32_slot_of(fd);
    return slot == nullptr ? -1 : info_of(slot->handle, false, info);
}

int stat_path(const char* path, bool see_links, HostFileInfo* info) {
    if (win32_names_device(path)) {
        *info = HostFileInfo{};
        info->type = HostFileType::OTHER;
        info->links = 1;
        return 0;
    }
    wchar_t wide[WIN32_PATH_SIZE];
    if (!win32_wide_path(path, wide)) return -1;
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (see_links ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    const HANDLE handle = CreateFileW(wide, FILE_READ_ATTRIBUTES, SHARE_ALL, nullptr, OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return fail_from_last_error();
    const int result = info_of(handle, see_links, info);
    const int error = errno;
    CloseHandle(handle);
    errno = error;
    return result;
}

int system_stat(const char* path, HostFileInfo* info) { return stat_path(path, false, info); }
int system_lstat(const char* path, HostFileInfo* info) { return stat_path(path, true, info); }

// Windows keeps a directory's names itself (a rename is written through):
// there is nothing to flush in one.
int system_fsync(int fd) {
    Win32Slot* slot = win32_slot_of(fd);
    if (slot == nullptr) return -1;
    if (slot->directory) return 0;
    return FlushFileBuffers(slot->handle) ? 0 : fail_from_last_error();
}

int system_ftruncate(int fd, int64_t length) {
    Win32Slot* slot = win32_slot_of(fd);
    return slot == nullptr ? -1 : set_length(slot->handle, length);
}

int system_fchmod(int fd, uint32_t permissions) {
    Win32Slot* slot = win32_slot_of(fd);
    if (slot == nullptr) return -1;
    FILE_BASIC_INFO basic;
    if (!GetFileInformationByHandleEx(slot->handle, FileBasicInfo, &basic, sizeof basic)) {
        return fail_from_last_error();
    }
    if ((permissions & 0222) == 0) {
        basic.FileAttributes |= FILE_ATTRIBUTE_READONLY;
    } else {
        basic.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    }
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(slot->handle, FileBasicInfo, &basic, sizeof basic) ? 0
                                                                                       : fail_from_last_error();
}

// Windows keeps the name of a file that is deleted while open until its
// last handle closes, and replaces no file that is open; POSIX frees the
// name at once and replaces any file. A file this process holds open is
// therefore first moved aside, written through, under a name of its own
// (NAME~n-pid), and deleted there: its name is free at once, also after a
// power cut, and the file goes when its handle closes.
constexpr size_t ASIDE_SIZE = WIN32_PATH_SIZE + 24;

bool move_aside(const wchar_t* path, wchar_t (&aside)[ASIDE_SIZE]) {
    static unsigned asides = 0;
    const size_t length = wcslen(path);
    if (length + 24 > ASIDE_SIZE) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    std::memcpy(aside, path, length * sizeof(wchar_t));
    swprintf(aside + length, 24, L"~%u-%lu", ++asides, GetCurrentProcessId());
    return MoveFileExW(path, aside, MOVEFILE_WRITE_THROUGH) != 0;
}

// Whether this process holds the file that path names open.
bool held_here(const char* path) {
    HostFileInfo info;
    return stat_path(path, true, &info) == 0 && win32_slot_holds(info.device, info.inode);
}

int system_unlink(const char* path) {
    if (win32_names_device(path)) return fail_with(EACCES);
    wchar_t wide[WIN32_PATH_SIZE];
    if (!win32_wide_path(path, wide)) return -1;
    if (attributes_say_read_only(GetFileAttributesW(wide))) return fail_with(EACCES);
    if (held_here(path)) {
        wchar_t aside[ASIDE_SIZE];
        if (!move_aside(wide, aside)) return fail_from_last_error();
        DeleteFileW(aside);
        return 0;
    }
    if (!DeleteFileW(wide)) return fail_from_last_error();
    // Checked afterwards: a file system that cannot delete may say it did.
    if (GetFileAttributesW(wide) == INVALID_FILE_ATTRIBUTES) return 0;
    return fail_with(EACCES);
}

// A target held open is moved aside first; when the rename then fails, it
// gets its name back.
bool replace_held_file(const wchar_t* from, const wchar_t* to) {
    wchar_t aside[ASIDE_SIZE];
    if (!move_aside(to, aside)) return false;
    if (!MoveFileExW(from, to, MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        MoveFileExW(aside, to, MOVEFILE_WRITE_THROUGH);
        SetLastError(error);
        return false;
    }
    DeleteFileW(aside);
    return true;
}

int system_rename(const char* from, const char* to) {
    if (win32_names_device(from) || win32_names_device(to)) return fail_with(EACCES);
    wchar_t wide_from[WIN32_PATH_SIZE];
    wchar_t wide_to[WIN32_PATH_SIZE];
    if (!win32_wide_path(from, wide_from) || !win32_wide_path(to, wide_to)) return -1;
    if (MoveFileExW(wide_from, wide_to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
    const DWORD error = GetLastError();
    if ((error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) && held_here(to)) {
        if (replace_held_file(wide_from, wide_to)) return 0;
        return fail_from_last_error();
    }
    return fail_with(errno_from_win32(error));
}

// The next entry of the listing into slot.entry; false at the end.
bool next_entry(Win32Slot& slot) {
    if (slot.entry_pending) return true;
    if (slot.listed_all) return false;
    if (slot.search == INVALID_HANDLE_VALUE) {
        slot.search = FindFirstFileW(slot.pattern, &slot.entry);
        if (slot.search == INVALID_HANDLE_VALUE) {
            slot.listed_all = true;
            slot.search_error = GetLastError();
            return false;
        }
    } else if (!FindNextFileW(slot.search, &slot.entry)) {
        slot.listed_all = true;
        slot.search_error = GetLastError();
        return false;
    }
    slot.entry_pending = true;
    return true;
}

int64_t system_read_directory(int fd, char* names, size_t size) {
    Win32Slot* slot = win32_slot_of(fd);
    if (slot == nullptr) return -1;
    if (!slot->directory) return fail_with(ENOTDIR);
    size_t used = 0;
    while (next_entry(*slot)) {
        char name[MAX_PATH * 2];
        const int length = win32_narrow_name(slot->entry.cFileName, name, sizeof name);
        if (length >= 0) {
            if (used + static_cast<size_t>(length) + 1 > size) break;
            std::memcpy(names + used, name, static_cast<size_t>(length) + 1);
            used += static_cast<size_t>(length) + 1;
        }
        slot->entry_pending = false;
    }
    const DWORD error = slot->search_error;
    if (used == 0 && error != ERROR_SUCCESS && error != ERROR_NO_MORE_FILES && error != ERROR_FILE_NOT_FOUND) {
        return fail_with(errno_from_win32(error));
    }
    return static_cast<int64_t>(used);
}

int system_dup_above(int fd, int lowest) {
    Win32Slot* slot = win32_slot_of(fd);
    if (slot == nullptr) return -1;
    HANDLE copy = INVALID_HANDLE_VALUE;
    if (!DuplicateHandle(GetCurrentProcess(), slot->handle, GetCurrentProcess(), &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        return fail_from_last_error();
    }
    int moved = -1;
    Win32Slot* into = win32_slot_take(copy, lowest, &moved);
    if (into == nullptr) return -1;
    into->append = slot->append;
    into->directory = slot->directory;
    std::memcpy(into->pattern, slot->pattern, sizeof into->pattern);
    return moved;
}

// Room for the bytes is set aside by raising the file's allocation, which
// never cuts the file: it is raised only beyond what the file holds.
int system_reserve(int fd, int64_t offset, int64_t length) {
    Win32Slot* slot = win32_slot_of(fd);
    if (slot == nullptr) return -1;
    FILE_STANDARD_INFO standard;
    if (!GetFileInformationByHandleEx(slot->handle, FileStandardInfo, &standard, sizeof standard)) {
        return fail_from_last_error();
    }
    const int64_t wanted = offset + length;
    if (wanted <= standard.AllocationSize.QuadPart || wanted <= standard.EndOfFile.QuadPart) return 0;
    FILE_ALLOCATION_INFO allocation;
    allocation.AllocationSize.QuadPart = wanted;
    return SetFileInformationByHandle(slot->handle, FileAllocationInfo, &allocation, sizeof allocation)
               ? 0
               : fail_from_last_error();
}

int64_t system_file_size_limit() { return INT64_MAX; }

// Files carry no owner the kit compares: every file is the user's.
uint32_t system_user() { return 0; }

// A drive that is not ready is an error of the request, never a dialog box.
void system_prepare() { SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX); }

// The layer reads no link's text on Windows: the drive refuses links there.
int64_t system_read_link(const char*, char*, size_t) { return fail_with(EINVAL); }

const char* system_drive_root() { return win32_current_drive_root(); }

// A lock of one byte far beyond any DOS file, so that it holds up no
// reading or writing of the file's bytes. A directory has none on Windows.
int system_lock(int fd, int wait_ms) {
    constexpr int POLL_MS = 10;
    Win32Slot* slot = win32_slot_of(fd);
    if (slot == nullptr) return -1;
    BY_HANDLE_FILE_INFORMATION facts{};
    if (!GetFileInformationByHandle(slot->handle, &facts)) return fail_from_last_error();
    if ((facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return fail_with(EOPNOTSUPP);
    for (int waited = 0;; waited += POLL_MS) {
        OVERLAPPED place{};
        place.OffsetHigh = 0x40000000u;
        if (LockFileEx(slot->handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &place)) return 0;
        const DWORD error = GetLastError();
        if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) return fail_with(errno_from_win32(error));
        if (waited >= wait_ms) return fail_with(EWOULDBLOCK);
        Sleep(POLL_MS);
    }
}

// The counter, the process and the time mixed: unique enough for a mark.
uint64_t system_nonce() {
    static uint64_t made = 0;
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    uint64_t value = static_cast<uint64_t>(counter.QuadPart) ^ (uint64_t{GetCurrentProcessId()} << 40) ^
                     (GetTickCount64() << 20) ^ ++made;
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdull;
    value ^= value >> 33;
    return value;
}

// Each slot takes the call of its own name, system_NAME, so that no slot can
// be filled with another's.
#define HOST_CALL(name) .name = system_##name,
constexpr HostFileCalls system_table = {HOST_FILE_CALL_NAMES(HOST_CALL)};
#undef HOST_CALL

}  // namespace

constinit const HostFileCalls host_system_file_calls = system_table;
constinit HostFileCalls host_file_calls = system_table;
