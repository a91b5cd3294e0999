// The text form of a terminal catalog, written by `termcat dump` and read by
// `termcat build`. docs/file-formats.md describes it; in short:
//
//   # a comment, from # to the end of the line (outside a quoted text)
//   count 3              the entry count byte; left out: the number of entries
//   version "01.00"      the version text at offset 25, up to its NUL
//   entry "IBM Pc"       a new entry: its name, up to the NUL
//     +22  50 18 08 1b   bytes of the current record from the offset given
//
// Quoted texts take \\, \" and \xHH; every byte not given is zero. Offset
// lines before the first entry belong to the header record.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "termcat/catalog.h"

namespace termcat {

std::string catalog_text(const Catalog& catalog);

struct ParsedCatalog {
    Catalog catalog;
    std::size_t header_line = 0;           // the count line, else the version line, else 1
    std::vector<std::size_t> entry_lines;  // the entry line of each entry
};

// Reads the text form. On a fault prints one diagnostic, "FILE:LINE:
// message", and returns false.
bool parse_catalog_text(const std::string& text, const std::string& file_name, ParsedCatalog& parsed);

}  // namespace termcat
