// Which of the kit's two record files a file looks like, by its header
// (docs/file-formats.md): a catalog's entry count and version text, or the
// configuration file's console count and zeros.
#pragma once

#include <string>

#include "termcat/records.h"

namespace termcat {

enum class FileKind { catalog, configuration, neither };

// A configuration file: the header is the console count 32 and zeros, and
// the file holds the 65 records termset creates (a catalog of 32 entries
// with an empty version has such a header too, but 33 records). A catalog:
// any other file of whole records with a header. Neither: less than a
// header, or a length that is not a whole number of records.
FileKind kind_of_file(const RecordFile& file);

// What the file looks like, for a message: "a terminal catalog (2 entries,
// version \"01.00\")", "a console configuration file (32 consoles, 65
// records)", or what makes it neither.
std::string describe_file(const RecordFile& file);

// False, with a diagnostic that says what the file is, when the file is
// a configuration file where a catalog is expected, or where a
// configuration file is expected one whose header does not begin with the
// console count 32.
bool is_kind_expected(const RecordFile& file, FileKind expected);
std::string describe_file(const RecordFile& file);

}  // namespace termcat
