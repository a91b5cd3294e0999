/*
 * Splits the bytes of a record file into a header and a list of entries, joins them again in the
 * same order, and looks for faults in a raw image. Record 0 is the header, so entry n starts at n
 * times the record size. Loading does not compare the header's count with the records present;
 * catalog_faults does, and it gathers its findings in a list, where entry 0 stands for the header
 * or the file as a whole.
 */
#include "termcat/catalog.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "termcat/diagnostics.h"

namespace termcat {

namespace {

std::string hex_byte(unsigned byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02x", byte);
    return text;
}

// An empty name returns before it reaches seen, so two empty names are not also reported as
// duplicates.
void check_name(const unsigned char* record, int entry, std::map<std::string, int>& seen,
                std::vector<CatalogFault>& faults) {
    const std::string name = name_field(record);
    if (name.empty()) {
        faults.push_back({entry, "empty name"});
        return;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        // Only the first control byte of a name is reported, and the name still goes through the
        // duplicate check.
        if (byte < 0x20 || byte == 0x7F) {
            faults.push_back({entry, "name \"" + printable(name) + "\" holds the control byte " +
                                         hex_byte(byte) + " at offset " + std::to_string(i)});
            break;
        }
    }
    // emplace leaves an existing key alone, so when entries 1, 2 and 3 share a name, both 2 and 3
    // are reported against entry 1.
    const auto [earlier, added] = seen.emplace(name, entry);
    if (!added) {
        faults.push_back({entry, "name \"" + printable(name) + "\" is also the name of entry " +
                                     std::to_string(earlier->second)});
    }
}

}  // namespace

int Catalog::count() const { return catalog_entry_count(header.data()); }

std::vector<unsigned char> Catalog::bytes() const {
    std::vector<unsigned char> out(header.begin(), header.end());
    for (const Record& entry : entries) out.insert(out.end(), entry.begin(), entry.end());
    return out;
}

bool catalog_from_file(const RecordFile& file, Catalog& catalog) {
    // Checked before catalog is touched, so a refused file leaves it as it was.
    if (file.bytes.size() < kRecordSize || file.bytes.size() % kRecordSize != 0) {
        diagnose(file.name, std::to_string(file.bytes.size()) +
                                " bytes is not a header and whole 628-byte records");
        return false;
    }
    catalog.entries.clear();
    std::copy_n(file.record(0), kRecordSize, catalog.header.begin());
    for (std::size_t n = 1; n < file.whole_records(); ++n) {
        Record entry;
        std::copy_n(file.record(n), kRecordSize, entry.begin());
        catalog.entries.push_back(entry);
    }
    return true;
}

std::vector<CatalogFault> catalog_faults(const std::vector<unsigned char>& bytes) {
    std::vector<CatalogFault> faults;
    const std::size_t size = bytes.size();
    if (size < kRecordSize) {
        faults.push_back({0, size == 0 ? std::string("empty file: no header record")
                                       : std::to_string(size) + " bytes: the header record is cut short"});
        return faults;
    }
    // The header is not an entry: 1884 bytes are 3 records and so 2 entries. The size check above
    // keeps the subtraction from going below zero.
    const std::size_t present = size / kRecordSize - 1;
    if (size % kRecordSize != 0) {
        faults.push_back({0, std::to_string(size) + " bytes is not a whole number of 628-byte records (" +
                                 std::to_string(size % kRecordSize) + " bytes left over)"});
    }
    const int count = catalog_entry_count(bytes.data());
    if (count < 0) {
        faults.push_back({0, "the entry count byte " + hex_byte(bytes[CATALOG_COUNT_OFFSET]) +
                                 " reads as " + std::to_string(count) + ": no terminal is listed"});
    } else if (static_cast<std::size_t>(count) > present) {
        faults.push_back({0, "the entry count is " + std::to_string(count) + " but the file holds " +
                                 std::to_string(present) + (present == 1 ? " entry" : " entries") +
                                 ": reading entry " + std::to_string(present + 1) + " fails"});
    }
    std::map<std::string, int> seen;
    // Only entries both counted and present are checked: a count of 5 with 2 present checks 2, a
    // negative count none.
    const int listed = std::min<int>(std::max(count, 0), static_cast<int>(present));
    for (int entry = 1; entry <= listed; ++entry) {
        check_name(bytes.data() + static_cast<std::size_t>(entry) * kRecordSize, entry, seen, faults);
    }
    return faults;
}

}  // namespace termcat
