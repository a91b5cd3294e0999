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

int fold(unsigned char ch) { return (ch >= 'a' && ch <= 'z') ? ch - 'a' + 'A' : ch; }

bool ends_with(const char* name, size_t length, const char* suffix) {
    const size_t suffix_length = std::strlen(suffix);
    if (length < suffix_length) return false;
    const char* tail = name + length - suffix_length;
    for (size_t i = 0; i < suffix_length; ++i) {
        if (fold(static_cast<unsigned char>(tail[i])) != fold(static_cast<unsigned char>(suffix[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

namespace {

constexpr unsigned char JOURNAL_START[] = {'B', 'R', 'J', 'C'};

}  // namespace

void dos_journal_put_header(unsigned char* header, int64_t length) {
    std::memcpy(header, JOURNAL_START, sizeof JOURNAL_START);
    put_number(header + 4, static_cast<uint64_t>(length), 8);
}

bool dos_journal_get_header(const unsigned char* header, int64_t* length) {
    if (std::memcmp(header, JOURNAL_START, sizeof JOURNAL_START) != 0) return false;
    *length = static_cast<int64_t>(get_number(header + 4, 8));
    return *length >= 0;
}

void dos_journal_put_record_header(int64_t offset, uint32_t length) {
    put_number(dos_journal_buffer, static_cast<uint64_t>(offset), 8);
    put_number(dos_journal_buffer + 8, length, 4);
    put_number(dos_journal_buffer + 12, dos_journal_check(offset, length), 4);
}

bool dos_journal_get_record_header(int64_t* offset, uint32_t* length, uint32_t* check) {
    *offset = static_cast<int64_t>(get_number(dos_journal_buffer, 8));
    *length = static_cast<uint32_t>(get_number(dos_journal_buffer + 8, 4));
    *check = static_cast<uint32_t>(get_number(dos_journal_buffer + 12, 4));
    return *offset >= 0 && *length > 0 && *length <= DOS_JOURNAL_RECORD_MAX;
}

// FNV-1a over the offset, the length and the bytes.
uint32_t dos_journal_check(int64_t offset, uint32_t length) {
    uint32_t hash = 2166136261u;
    const auto mix = [&hash](unsigned char byte) { hash = (hash ^ byte) * 16777619u; };
    for (int i = 0; i < 8; ++i) mix(static_cast<unsigned char>(static_cast<uint64_t>(offset) >> (8 * i)));
    for (int i = 0; i < 4; ++i) mix(static_cast<unsigned char>(length >> (8 * i)));
    const unsigned char* bytes = dos_journal_buffer + DOS_JOURNAL_RECORD_HEADER_SIZE;
    for (uint32_t i = 0; i < length; ++i) mix(bytes[i]);
    return hash;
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
