// Builders and readers for the data files termset works on: the terminal
// catalog SCRNDEF.DAT and the console configuration file CONFIGUR.DAT.
// Every record is 628 bytes; record 0 is a header.
#pragma once

#include <string>
#include <vector>

namespace kit {

constexpr int kRecordSize = 628;
constexpr int kConsoleRecords = 32;   // records 1-32 of CONFIGUR.DAT
constexpr int kConfigRecords = 65;    // records 0-64 of a created CONFIGUR.DAT

// Catalog header: entry count byte at 0, the version field at 25 followed by
// a NUL when it leaves room. The bytes the program does not read carry a
// filler so that reading them by mistake shows.
std::string catalog_header(unsigned char count_byte, const std::string& version_field);

// A terminal definition: the name in the 22-byte name field (a shorter name
// ends with a NUL, and the rest of the field holds junk that must never be
// shown), then 606 bytes of data derived from seed.
std::string definition(const std::string& name, int seed);

// Header with the count of names, then one definition per name (entry i is
// names[i - 1], seeded with i).
std::string catalog(const std::vector<std::string>& names,
                    const std::string& version_field = "01.00");

// Same, with a header count that need not match the records present.
std::string catalog_with_count(unsigned char count_byte,
                               const std::vector<std::string>& names,
                               const std::string& version_field = "01.00");

// n names "Terminal 1" ... with every seventh one 22 characters long.
std::vector<std::string> numbered_names(int n);

// A CONFIGUR.DAT as termset creates it: header 32 + zeros, the given record
// in all 32 console records, 32 zero records.
std::string configuration(const std::string& console_record);

// A CONFIGUR.DAT whose header and spare records 33-64 carry recognisable
// bytes, so that a run that rewrites them shows.
std::string marked_configuration(const std::string& console_record);

std::string zero_record();
std::string record(const std::string& file, int n);   // record n, possibly short
int record_count(const std::string& file);            // whole records in the file

}  // namespace kit
