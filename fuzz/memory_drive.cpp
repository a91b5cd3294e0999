/*
 * Answers DOS file requests from a map of shared file objects. dos_call takes the function from
 * the high byte of ax, runs one service and logs the outcome; the services return 0 or the error
 * code. Names pass through key_of before they reach the map, and handles share ownership of a file
 * with it, so a deleted or replaced file stays usable through a handle opened earlier. A second
 * map holds copies taken at commit points, from which rollback rebuilds the first.
 */
#include "memory_drive.h"

#include <algorithm>
#include <cstring>

#include "platform/drive/dos_errors.h"

namespace {

int fail(DosRequest& request, int code) {
    request.ax = static_cast<uint16_t>(code);
    return code;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

// A name with a directory in it names nothing here: the drive has none.
int name_error(const std::string& key) {
    if (key.empty()) return DOS_FILE_NOT_FOUND;
    return key.find('\\') != std::string::npos ? DOS_PATH_NOT_FOUND : 0;
}

}  // namespace

MemoryDrive* MemoryDrive::current = nullptr;

MemoryDrive::MemoryDrive() = default;

int MemoryDrive::dispatch(DosRequest& request) {
    return current != nullptr ? current->dos_call(request) : fail(request, DOS_GENERAL_FAILURE);
}

void MemoryDrive::rollback_current() {
    if (current != nullptr) current->rollback();
}

// Stores copies of the files, not the shared pointers, so later writes through open handles leave
// the committed state alone. Clearing first lets deleted names drop out, and rollback then treats
// them as never there.
void MemoryDrive::commit() {
    committed_.clear();
    for (const auto& entry : files_) committed_[entry.first] = Committed{true, *entry.second};
}

// A name deleted while its handle was open gets an entry with exists false, so rollback leaves it
// missing instead of bringing back the older copy.
void MemoryDrive::commit_file(const std::string& name) {
    const auto found = files_.find(name);
    committed_[name] = found != files_.end() ? Committed{true, *found->second} : Committed{};
}

// Works in two passes: names without a committed entry go first, since they appeared after the
// last commit, then the committed entries are put back with their old bytes and read-only flag.
void MemoryDrive::rollback() {
    for (auto it = files_.begin(); it != files_.end();) {
        it = committed_.count(it->first) == 0 ? files_.erase(it) : std::next(it);
    }
    for (const auto& entry : committed_) {
        if (!entry.second.exists) {
            files_.erase(entry.first);
            continue;
        }
        auto found = files_.find(entry.first);
        if (found == files_.end()) {
            files_[entry.first] = std::make_shared<File>(entry.second.file);
        } else {
            *found->second = entry.second.file;  // open handles see it too
        }
    }
}

// Turns "/dir/a.txt" into "DIR\A.TXT", which name_error then refuses for its backslash. Null, an
// empty name and a name of separators alone give an empty key. Folding covers a to z only and does
// not depend on the locale.
std::string MemoryDrive::key_of(const char* name) {
    if (name == nullptr) return {};
    while (is_separator(*name)) ++name;
    std::string key;
    for (; *name != '\0'; ++name) {
        char c = *name;
        if (is_separator(c)) c = '\\';
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        key += c;
    }
    return key;
}

void MemoryDrive::put(const std::string& name, const std::string& bytes, bool read_only) {
    auto file = std::make_shared<File>();
    file->bytes.assign(bytes.begin(), bytes.end());
    file->read_only = read_only;
    // A fresh object replaces an earlier one under the same name. Nothing is committed here, so
    // without a later commit rollback undoes the put.
    files_[key_of(name.c_str())] = file;
}

bool MemoryDrive::has(const std::string& name) const {
    return files_.count(key_of(name.c_str())) != 0;
}

std::string MemoryDrive::bytes(const std::string& name) const {
    const auto found = files_.find(key_of(name.c_str()));
    if (found == files_.end()) return {};
    const std::vector<unsigned char>& bytes = found->second->bytes;
    return std::string(bytes.begin(), bytes.end());
}

bool MemoryDrive::read_only(const std::string& name) const {
    const auto found = files_.find(key_of(name.c_str()));
    return found != files_.end() && found->second->read_only;
}

std::vector<std::string> MemoryDrive::names() const {
    std::vector<std::string> names;
    for (const auto& entry : files_) names.push_back(entry.first);
    return names;
}

size_t MemoryDrive::used_space() const {
    size_t used = 0;
    for (const auto& entry : files_) used += entry.second->bytes.size();
    return used;
}

void MemoryDrive::set_free_space(size_t bytes) {
    // The limit is a total, not a remainder: with 1000 bytes stored, 500 free gives 1500, and
    // deleting a file makes room again. The inner min keeps the sum from overflowing when bytes is
    // huge.
    space_limit_ = std::min(CAPACITY, used_space() + std::min(bytes, CAPACITY));
}

int MemoryDrive::open_handles() const {
    int count = 0;
    for (const Handle& h : handles_) count += h.file != nullptr ? 1 : 0;
    return count;
}

bool MemoryDrive::resize(File& file, size_t length) {
    const size_t size = file.bytes.size();
    if (length > size) {
        const size_t used = used_space();
        // Testing used against the limit first keeps the subtraction from wrapping, since put can
        // store more than the limit. Shrinking skips this test and cannot fail.
        if (length > CAPACITY || used > space_limit_ || length - size > space_limit_ - used) return false;
    }
    file.bytes.resize(length, 0);
    return true;
}

MemoryDrive::Handle* MemoryDrive::handle(uint16_t number) {
    // Valid numbers run from 5 to 36. A slot whose file is null is free, so a closed number is
    // refused like one out of range.
    if (number < FIRST_HANDLE || number >= FIRST_HANDLE + HANDLE_COUNT) return nullptr;
    Handle& h = handles_[number - FIRST_HANDLE];
    return h.file != nullptr ? &h : nullptr;
}

int MemoryDrive::new_handle(DosRequest& request, const std::string& name, std::shared_ptr<File> file,
                            uint8_t access) {
    for (int i = 0; i < HANDLE_COUNT; ++i) {
        if (handles_[i].file != nullptr) continue;
        handles_[i] = Handle{std::move(file), name, access, 0};
        request.ax = static_cast<uint16_t>(FIRST_HANDLE + i);
        return 0;
    }
    return fail(request, DOS_TOO_MANY_OPEN_FILES);
}

int MemoryDrive::dos_call(DosRequest& request) {
    const auto function = static_cast<uint8_t>(request.ax >> 8);
    // Name and position are taken before the service runs, because close empties the handle and a
    // transfer moves the position.
    Access access{function, {}, 0, request.cx, 0, 0};
    if (function == DOS_READ || function == DOS_WRITE) {
        if (const Handle* h = handle(request.bx)) {
            access.name = h->name;
            access.position = h->position;
        }
    } else if (function == DOS_CLOSE || function == DOS_SEEK) {
        if (const Handle* h = handle(request.bx)) access.name = h->name;
    } else {
        access.name = key_of(static_cast<const char*>(request.data));
    }

    int result = 0;
    switch (function) {
        case DOS_CREATE: result = create(request); break;
        case DOS_OPEN: result = open(request); break;
        case DOS_CLOSE: result = close(request); break;
        case DOS_READ: result = read(request); break;
        case DOS_WRITE: result = write(request); break;
        case DOS_DELETE: result = remove(request); break;
        case DOS_SEEK: result = seek(request); break;
        default: result = fail(request, DOS_INVALID_FUNCTION); break;
    }
    access.result = result;
    if (result == 0 && (function == DOS_READ || function == DOS_WRITE)) access.done = request.ax;
    accesses_.push_back(access);
    return result;
}

int MemoryDrive::create(DosRequest& request) {
    if ((request.cx & (DOS_ATTRIBUTE_VOLUME | DOS_ATTRIBUTE_DIRECTORY)) != 0) return fail(request, DOS_ACCESS_DENIED);
    // Checked before the map changes: a failure in new_handle would come after the old file had
    // been replaced.
    if (open_handles() == HANDLE_COUNT) return fail(request, DOS_TOO_MANY_OPEN_FILES);
    const std::string key = key_of(static_cast<const char*>(request.data));
    if (const int error = name_error(key)) return fail(request, error);
    auto found = files_.find(key);
    if (found != files_.end() && found->second->read_only) return fail(request, DOS_ACCESS_DENIED);
    // A new, empty file takes the place of the old one; a handle still open
    // on the old one keeps it, as an unlinked host file.
    auto file = std::make_shared<File>();
    file->read_only = (request.cx & DOS_ATTRIBUTE_READ_ONLY) != 0;
    files_[key] = file;
    // The new handle can write even when the file was just made read-only, as the flag is tested
    // by create, open and remove but not by write.
    return new_handle(request, key, file, DOS_ACCESS_READ_WRITE);
}

int MemoryDrive::open(DosRequest& request) {
    const auto access = static_cast<uint8_t>(request.ax & 0x07);
    if (access > DOS_ACCESS_READ_WRITE) return fail(request, DOS_INVALID_ACCESS);
    if (open_handles() == HANDLE_COUNT) return fail(request, DOS_TOO_MANY_OPEN_FILES);
    const std::string key = key_of(static_cast<const char*>(request.data));
    if (const int error = name_error(key)) return fail(request, error);
    const auto found = files_.find(key);
    if (found == files_.end()) return fail(request, DOS_FILE_NOT_FOUND);
    if (access != DOS_ACCESS_READ && found->second->read_only) return fail(request, DOS_ACCESS_DENIED);
    return new_handle(request, key, found->second, access);
}

int MemoryDrive::close(DosRequest& request) {
    if (request.bx < FIRST_HANDLE) return 0;  // the standard devices stay open
    Handle* h = handle(request.bx);
    if (h == nullptr) return fail(request, DOS_INVALID_HANDLE);
    const bool wrote = h->wrote;
    const std::string name = h->name;
    *h = Handle{};
    if (wrote) commit_file(name);
    return 0;
}

int MemoryDrive::read(DosRequest& request) {
    Handle* h = handle(request.bx);
    if (h == nullptr) return fail(request, DOS_INVALID_HANDLE);
    if (h->access == DOS_ACCESS_WRITE) return fail(request, DOS_ACCESS_DENIED);
    if (request.cx != 0 && request.data == nullptr) return fail(request, DOS_GENERAL_FAILURE);
    const std::vector<unsigned char>& bytes = h->file->bytes;
    size_t done = 0;
    // With 10 bytes, position 8 and cx 5, done is 2; at or beyond the end it is 0, which is still
    // success. The comparison also keeps the unsigned subtraction from wrapping.
    if (h->position < bytes.size()) done = std::min<size_t>(request.cx, bytes.size() - h->position);
    if (done > 0) std::memcpy(request.data, bytes.data() + h->position, done);
    h->position += static_cast<uint32_t>(done);
    request.ax = static_cast<uint16_t>(done);
    return 0;
}

int MemoryDrive::write(DosRequest& request) {
    if (request.bx == DOS_PRINTER_HANDLE) return fail(request, DOS_INVALID_HANDLE);  // no printer here
    Handle* h = handle(request.bx);
    if (h == nullptr) return fail(request, DOS_INVALID_HANDLE);
    if (h->access == DOS_ACCESS_READ) return fail(request, DOS_ACCESS_DENIED);
    File& file = *h->file;
    // Set ahead of the zero-count case, which can change the length, so that close commits such a
    // change too.
    h->wrote = true;
    if (request.cx == 0) {
        // The length becomes the position; on a full disk it stays as it was.
        (void)resize(file, h->position);
        request.ax = 0;
        return 0;
    }
    if (request.data == nullptr) return fail(request, DOS_GENERAL_FAILURE);
    // As much as the disk takes, a full disk giving a short count.
    const size_t used = used_space();
    // The furthest offset the file may reach. Bytes it already holds cost nothing, so overwriting
    // works on a full disk. With 100 bytes, 50 free, position 120 and cx 100, room is 150 and done
    // 30; the resize below fills offsets 100 to 119 with zeros.
    const size_t room =
        std::min(CAPACITY, file.bytes.size() + (space_limit_ > used ? space_limit_ - used : 0));
    const size_t done = h->position < room ? std::min<size_t>(request.cx, room - h->position) : 0;
    if (done > 0 && h->position + done > file.bytes.size()) file.bytes.resize(h->position + done, 0);
    if (done > 0) std::memcpy(file.bytes.data() + h->position, request.data, done);
    h->position += static_cast<uint32_t>(done);
    request.ax = static_cast<uint16_t>(done);
    return 0;
}

int MemoryDrive::remove(DosRequest& request) {
    const std::string key = key_of(static_cast<const char*>(request.data));
    if (const int error = name_error(key)) return fail(request, error);
    const auto found = files_.find(key);
    if (found == files_.end()) return fail(request, DOS_FILE_NOT_FOUND);
    if (found->second->read_only) return fail(request, DOS_ACCESS_DENIED);
    // The committed copy remains, so rollback can bring the file back until the next commit.
    files_.erase(found);
    return 0;
}

int MemoryDrive::seek(DosRequest& request) {
    const auto origin = static_cast<uint8_t>(request.ax & 0xFF);
    if (origin > 2) return fail(request, DOS_INVALID_FUNCTION);
    Handle* h = handle(request.bx);
    if (h == nullptr) return fail(request, DOS_INVALID_HANDLE);
    // cx and dx form one signed 32-bit offset: 0xFFFF and 0xFFFC make -4, which from the end of a
    // 10-byte file gives 6. The sum is 64 bits wide so that it cannot wrap before the range check,
    // and a position past the end is allowed.
    const auto offset = static_cast<int32_t>((static_cast<uint32_t>(request.cx) << 16) | request.dx);
    int64_t base = 0;
    if (origin == 1) base = h->position;
    if (origin == 2) base = static_cast<int64_t>(h->file->bytes.size());
    const int64_t position = base + offset;
    if (position < 0 || position > INT64_C(0xFFFFFFFF)) return fail(request, DOS_GENERAL_FAILURE);
    h->position = static_cast<uint32_t>(position);
    request.ax = static_cast<uint16_t>(h->position & 0xFFFFu);
    request.dx = static_cast<uint16_t>(h->position >> 16);
    return 0;
}
