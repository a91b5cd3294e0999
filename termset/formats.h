// Layout of the terminal catalog SCRNDEF.DAT and of the console
// configuration file CONFIGUR.DAT: plain sequences of 628-byte records,
// record 0 a header, the records from 1 on data.
//
// The record types describe the bytes; the program keeps records in byte
// buffers and reaches the fields through their offsets.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int16_t RECORD_SIZE = 628;
constexpr int16_t TERMINAL_NAME_LENGTH = 22;
constexpr int16_t CONSOLE_COUNT = 32;        // console records 1 to 32
constexpr int16_t CONFIG_LAST_RECORD = 64;   // spare records 33 to 64 follow them
constexpr int16_t ENTRIES_PER_SCREEN = 47;   // with the custom slot: 16 rows of 3
constexpr int16_t CUSTOM_TERMINAL_CHOICE = 99;

// SCRNDEF.DAT record 0.
struct CatalogHeader {
    int8_t entry_count;          // definitions in records 1 to N; negative lists none
    unsigned char unused[24];
    char version[603];           // NUL-terminated; the program takes up to 6 characters
};

// SCRNDEF.DAT records 1 to N, copied whole into the console records.
struct TerminalDefinition {
    char name[TERMINAL_NAME_LENGTH];  // NUL-terminated unless it fills the field
    unsigned char definition[RECORD_SIZE - TERMINAL_NAME_LENGTH];
};

// CONFIGUR.DAT record 0.
struct ConfigurationHeader {
    unsigned char console_count;  // always CONSOLE_COUNT
    unsigned char zero[RECORD_SIZE - 1];
};

static_assert(sizeof(CatalogHeader) == RECORD_SIZE);
static_assert(sizeof(TerminalDefinition) == RECORD_SIZE);
static_assert(sizeof(ConfigurationHeader) == RECORD_SIZE);
static_assert(offsetof(CatalogHeader, version) == 25);

constexpr size_t CATALOG_COUNT_OFFSET = offsetof(CatalogHeader, entry_count);
constexpr size_t CATALOG_VERSION_OFFSET = offsetof(CatalogHeader, version);
constexpr size_t TERMINAL_NAME_OFFSET = offsetof(TerminalDefinition, name);
constexpr size_t CONSOLE_COUNT_OFFSET = offsetof(ConfigurationHeader, console_count);

// The entry count of a catalog header held in a record buffer: byte 0 as a
// signed 8-bit value.
inline int16_t catalog_entry_count(const unsigned char* record) {
    return static_cast<int8_t>(record[CATALOG_COUNT_OFFSET]);
}

// The terminal name at the start of a definition held in a record buffer.
inline const char* terminal_name(const unsigned char* record) {
    return reinterpret_cast<const char*>(record + TERMINAL_NAME_OFFSET);
}
