// The terminal catalog SCRNDEF.DAT as the catalog tool sees it: the header
// record and every whole record after it, and what termset would stumble on.
#pragma once

#include <string>
#include <vector>

#include "termcat/records.h"

namespace termcat {

struct Catalog {
    Record header{};
    std::vector<Record> entries;  // records 1 to N, whether the count lists them or not

    // The header's entry count, read as termset reads it (signed).
    int count() const;
    std::vector<unsigned char> bytes() const;
};

// A catalog made of a file's whole records. False (with a diagnostic) when
// the file is not a whole number of records, or holds no header.
bool catalog_from_file(const RecordFile& file, Catalog& catalog);

// One thing in a catalog that termset would stumble on. entry is the entry
// concerned, or 0 for the file and its header.
struct CatalogFault {
    int entry;
    std::string message;
};

// Everything termset would stumble on, in file order: no header, a length
// that is not a whole number of records, a negative entry count or one
// above the entries present, and among the listed entries empty names,
// names holding control bytes and names that an earlier entry has already.
std::vector<CatalogFault> catalog_faults(const std::vector<unsigned char>& bytes);

}  // namespace termcat
