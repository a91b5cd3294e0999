// The record files the catalog tool reads: SCRNDEF.DAT and CONFIGUR.DAT,
// loaded whole, with the record layout termset uses (termset/formats.h).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "termset/formats.h"

namespace termcat {

constexpr std::size_t kRecordSize = RECORD_SIZE;
constexpr std::size_t kNameLength = TERMINAL_NAME_LENGTH;
constexpr std::size_t kVersionOffset = CATALOG_VERSION_OFFSET;
constexpr std::size_t kVersionField = sizeof(CatalogHeader::version);
constexpr int kMaxEntries = 127;  // the entry count byte is read as signed

using Record = std::array<unsigned char, kRecordSize>;

// A file's bytes and the name diagnostics give it.
struct RecordFile {
    std::string name;
    std::vector<unsigned char> bytes;

    // Records that lie wholly inside the file.
    std::size_t whole_records() const { return bytes.size() / kRecordSize; }
    bool has_record(std::size_t n) const { return n < whole_records(); }
    const unsigned char* record(std::size_t n) const { return bytes.data() + n * kRecordSize; }
};

// Reads a file whole: "-" is standard input, and a pipe, a FIFO or a
// terminal is read as a stream up to its end. On failure prints a
// diagnostic and returns false. A directory is refused, and so is anything
// larger than a catalog or a configuration file could be.
bool load_record_file(const std::string& path, RecordFile& file);

// The largest record file read: well above the 128 records of a full
// catalog and the 65 of CONFIGUR.DAT.
constexpr std::size_t kLargestFile = 1024 * kRecordSize;

// Whether two names are the same without regard to the case of A-Z.
bool same_name_folded(const std::string& a, const std::string& b);

// The name of a default data file as termset finds it in the current
// directory: an exact match, else the first entry in byte order that
// matches without regard to the case of A-Z; the name itself when none does.
std::string find_in_current_directory(const std::string& name);

// The terminal name of a catalog entry or console record: the name field up
// to its NUL.
std::string name_field(const unsigned char* record);

// A text made safe to print on a terminal: printable ASCII as it is, a
// backslash doubled, every other byte as \xHH.
std::string printable(const std::string& text);

}  // namespace termcat
