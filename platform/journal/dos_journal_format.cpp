#include "platform/journal/dos_journal_format.h"

#include <cstring>

unsigned char dos_journal_buffer[DOS_JOURNAL_RECORD_HEADER_SIZE + DOS_JOURNAL_RECORD_MAX];

namespace {

void put_number(unsigned char* at, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint64_t get_number(const unsigned char* at, int bytes) {
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | at[i];
    return value;
}

bool ends_with(const char* name, size_t length, const char* suffix) {
    const size_t suffix_length = std::strlen(suffix);
    if (length < suffix_length) return false;
    return dos_journal_same_name(name + length - suffix_length, suffix_length, suffix);
}

constexpr unsigned char JOURNAL_START[] = {'B', 'R', 'J', '2'};
constexpr unsigned char STAMPED_JOURNAL_START[] = {'B', 'R', 'J', '3'};
constexpr unsigned char STAMP_START[] = {'B', 'R', 'S', '1'};
constexpr unsigned char NEW_MARK_START[] = {'B', 'R', 'N', '2'};
constexpr unsigned char OVER_ORIGINAL_MARK_START[] = {'B', 'R', 'O', '2'};

// FNV-1a.
struct Check {
    uint32_t hash = 2166136261u;
    void mix(unsigned char byte) { hash = (hash ^ byte) * 16777619u; }
    void mix_number(uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) mix(static_cast<unsigned char>(value >> (8 * i)));
    }
    void mix_bytes(const unsigned char* bytes, size_t count) {
        for (size_t i = 0; i < count; ++i) mix(bytes[i]);
    }
};

uint32_t check_of(const unsigned char* bytes, size_t count) {
    Check check;
    check.mix_bytes(bytes, count);
    return check.hash;
}

void put_owner(unsigned char* at, const DosCompanionOwner& owner) {
    put_number(at, owner.device, 8);
    put_number(at + 8, owner.inode, 8);
    put_number(at + 16, owner.nonce, 8);
}

void get_owner(const unsigned char* at, DosCompanionOwner* owner) {
    owner->device = get_number(at, 8);
    owner->inode = get_number(at + 8, 8);
    owner->nonce = get_number(at + 16, 8);
}

}  // namespace

void dos_journal_put_header(unsigned char* header, int64_t length, const DosCompanionOwner& owner, bool stamped) {
    std::memcpy(header, stamped ? STAMPED_JOURNAL_START : JOURNAL_START, sizeof JOURNAL_START);
    put_number(header + 4, static_cast<uint64_t>(length), 8);
    put_owner(header + 12, owner);
    put_number(header + 36, check_of(header, 36), 4);
}

bool dos_journal_get_header(const unsigned char* header, int64_t* length, DosCompanionOwner* owner,
                            bool* stamped) {
    const bool with_stamp = std::memcmp(header, STAMPED_JOURNAL_START, sizeof STAMPED_JOURNAL_START) == 0;
    if (!with_stamp && std::memcmp(header, JOURNAL_START, sizeof JOURNAL_START) != 0) return false;
    if (stamped != nullptr) *stamped = with_stamp;
    if (get_number(header + 36, 4) != check_of(header, 36)) return false;
    *length = static_cast<int64_t>(get_number(header + 4, 8));
    get_owner(header + 12, owner);
    return *length >= 0;
}

void dos_journal_put_new_mark(unsigned char* mark, const DosCompanionOwner& owner, bool over_original) {
    std::memcpy(mark, over_original ? OVER_ORIGINAL_MARK_START : NEW_MARK_START, sizeof NEW_MARK_START);
    put_owner(mark + 4, owner);
    put_number(mark + 28, check_of(mark, 28), 4);
}

bool dos_journal_get_new_mark(const unsigned char* mark, DosCompanionOwner* owner, bool* over_original) {
    *over_original = std::memcmp(mark, OVER_ORIGINAL_MARK_START, sizeof OVER_ORIGINAL_MARK_START) == 0;
    if (!*over_original && std::memcmp(mark, NEW_MARK_START, sizeof NEW_MARK_START) != 0) return false;
    if (get_number(mark + 28, 4) != check_of(mark, 28)) return false;
    get_owner(mark + 4, owner);
    return true;
}

namespace {

void put_state(unsigned char* at, const DosFileState& state) {
    put_number(at, static_cast<uint64_t>(state.length), 8);
    put_number(at + 8, static_cast<uint64_t>(state.tail_at), 8);
    put_number(at + 16, state.tail_length, 4);
    put_number(at + 20, state.tail_check, 4);
}

DosFileState get_state(const unsigned char* at) {
    return {static_cast<int64_t>(get_number(at, 8)), static_cast<int64_t>(get_number(at + 8, 8)),
            static_cast<uint32_t>(get_number(at + 16, 4)), static_cast<uint32_t>(get_number(at + 20, 4))};
}

uint32_t stamp_check(const unsigned char* at, uint64_t nonce) {
    Check check;
    check.mix_number(nonce, 8);
    check.mix_bytes(at, DOS_STAMP_SIZE - 4);
    return check.hash;
}

}  // namespace

void dos_journal_put_stamp(unsigned char* at, uint64_t nonce, const DosStamp& stamp) {
    std::memcpy(at, STAMP_START, sizeof STAMP_START);
    put_number(at + 4, stamp.boot, 8);
    put_number(at + 12, stamp.flags, 4);
    put_state(at + 16, stamp.before);
    put_state(at + 40, stamp.after);
    put_number(at + 64, stamp_check(at, nonce), 4);
}

bool dos_journal_get_stamp(const unsigned char* at, uint64_t nonce, DosStamp* stamp) {
    if (std::memcmp(at, STAMP_START, sizeof STAMP_START) != 0) return false;
    if (get_number(at + 64, 4) != stamp_check(at, nonce)) return false;
    stamp->boot = get_number(at + 4, 8);
    stamp->flags = static_cast<uint32_t>(get_number(at + 12, 4));
    stamp->before = get_state(at + 16);
    stamp->after = get_state(at + 40);
    return stamp->before.tail_length <= DOS_STAMP_TAIL_MAX && stamp->after.tail_length <= DOS_STAMP_TAIL_MAX;
}

uint32_t dos_journal_tail_check(const unsigned char* bytes, uint32_t count) {
    Check check;
    check.mix_bytes(bytes, count);
    return check.hash;
}

DosFileState dos_journal_state_after(int64_t length, int64_t at, const unsigned char* bytes, uint32_t count) {
    const uint32_t tail = count < DOS_STAMP_TAIL_MAX ? count : DOS_STAMP_TAIL_MAX;
    const int64_t end = at + static_cast<int64_t>(count);
    const int64_t tail_at = end - static_cast<int64_t>(tail);
    return {length, tail_at, tail, dos_journal_tail_check(bytes + (count - tail), tail)};
}

bool dos_journal_same_boot(uint64_t a, uint64_t b) {
    if (a == 0 || b == 0) return false;
    return (a > b ? a - b : b - a) <= 2;
}

void dos_journal_put_record_header(uint64_t nonce, int64_t offset, uint32_t length) {
    put_number(dos_journal_buffer, static_cast<uint64_t>(offset), 8);
    put_number(dos_journal_buffer + 8, length, 4);
    put_number(dos_journal_buffer + 12, dos_journal_check(nonce, offset, length), 4);
}

bool dos_journal_get_record_header(int64_t* offset, uint32_t* length, uint32_t* check) {
    *offset = static_cast<int64_t>(get_number(dos_journal_buffer, 8));
    *length = static_cast<uint32_t>(get_number(dos_journal_buffer + 8, 4));
    *check = static_cast<uint32_t>(get_number(dos_journal_buffer + 12, 4));
    return *offset >= 0 && *length > 0 && *length <= DOS_JOURNAL_RECORD_MAX;
}

// Over the journal's nonce, the offset, the length and the bytes: a record
// of another journal fails it.
uint32_t dos_journal_check(uint64_t nonce, int64_t offset, uint32_t length) {
    Check check;
    check.mix_number(nonce, 8);
    check.mix_number(static_cast<uint64_t>(offset), 8);
    check.mix_number(length, 4);
    check.mix_bytes(dos_journal_buffer + DOS_JOURNAL_RECORD_HEADER_SIZE, length);
    return check.hash;
}

char dos_journal_fold(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; }

bool dos_journal_same_name(const char* a, size_t a_length, const char* b) {
    if (std::strlen(b) != a_length) return false;
    for (size_t i = 0; i < a_length; ++i) {
        if (dos_journal_fold(a[i]) != dos_journal_fold(b[i])) return false;
    }
    return true;
}

bool dos_journal_reserved_name(const char* name) {
    const size_t length = std::strlen(name);
    return ends_with(name, length, DOS_NEW_FILE_SUFFIX) || ends_with(name, length, DOS_JOURNAL_SUFFIX) ||
           ends_with(name, length, DOS_ORIGINAL_SUFFIX);
}

bool dos_journal_companion(const char* path, const char* suffix, char* out, size_t size) {
    const size_t path_length = std::strlen(path);
    const size_t suffix_length = std::strlen(suffix);
    if (path_length + suffix_length + 1 > size) return false;
    std::memcpy(out, path, path_length);
    std::memcpy(out + path_length, suffix, suffix_length + 1);
    return true;
}
