/*
 * Builds catalog and configuration images in memory and cuts them back into records, so a test can
 * write a known file and compare what a run leaves. A catalog is one header followed by seeded
 * definitions; a configuration is a header, the console records and the spare records. Only its
 * position identifies a record, so each piece has to be exactly kRecordSize bytes long.
 */
#include "kit_files.h"

#include <cstdio>

namespace kit {

namespace {

constexpr int kNameField = 22;
constexpr int kVersionOffset = 25;

std::string filled(int length, char byte) { return std::string(length, byte); }

}  // namespace

// With "01.00" the version fills offsets 25 to 29 and the NUL goes to 30; an empty version puts
// the NUL at 25, with filler behind it.
std::string catalog_header(unsigned char count_byte, const std::string& version_field) {
    std::string header = filled(kRecordSize, '\xA5');
    header[0] = static_cast<char>(count_byte);
    header.replace(kVersionOffset, version_field.size(), version_field);
    const std::size_t after = kVersionOffset + version_field.size();
    if (after < header.size()) header[after] = '\0';
    return header;
}

// A name over 22 bytes is cut, because the data loop runs last and overwrites the excess. With
// seed 1 the first data byte is (37 + 242 + 1) & 0xFF = 24.
std::string definition(const std::string& name, int seed) {
    std::string rec(kRecordSize, '\0');
    for (int i = 0; i < kNameField; ++i) rec[i] = '#';
    rec.replace(0, name.size(), name);
    if (name.size() < kNameField) rec[name.size()] = '\0';
    for (int i = kNameField; i < kRecordSize; ++i)
        rec[i] = static_cast<char>((seed * 37 + i * 11 + 1) & 0xFF);
    return rec;
}

std::string catalog(const std::vector<std::string>& names, const std::string& version_field) {
    return catalog_with_count(static_cast<unsigned char>(names.size()), names, version_field);
}

std::string catalog_with_count(unsigned char count_byte, const std::vector<std::string>& names,
                               const std::string& version_field) {
    std::string file = catalog_header(count_byte, version_field);
    for (std::size_t i = 0; i < names.size(); ++i)
        file += definition(names[i], static_cast<int>(i) + 1);
    return file;
}

std::vector<std::string> numbered_names(int n) {
    std::vector<std::string> names;
    for (int i = 1; i <= n; ++i) {
        char text[32];
        if (i % 7 == 0)
            std::snprintf(text, sizeof text, "Long Terminal Name %03d", i);  // 22 characters
        else
            std::snprintf(text, sizeof text, "Terminal %d", i);
        names.push_back(text);
    }
    return names;
}

std::string zero_record() { return std::string(kRecordSize, '\0'); }

std::string configuration(const std::string& console_record) {
    std::string file = zero_record();
    file[0] = 32;
    for (int i = 0; i < kConsoleRecords; ++i) file += console_record;
    for (int i = 0; i < kConsoleRecords; ++i) file += zero_record();
    return file;
}

std::string marked_configuration(const std::string& console_record) {
    std::string file = configuration(console_record);
    // Marking starts at byte 1, so the header keeps its 32 and the spare records their leading
    // zero. Byte 1 of record 33 becomes 430 & 0xFF = 174.
    for (int n = 0; n < kConfigRecords; ++n) {
        if (n >= 1 && n <= kConsoleRecords) continue;
        for (int i = 1; i < kRecordSize; ++i)
            file[n * kRecordSize + i] = static_cast<char>((n * 13 + i) & 0xFF);
    }
    return file;
}

// A record that starts at or past the end of the file comes back empty.
std::string record(const std::string& file, int n) {
    const std::size_t start = static_cast<std::size_t>(n) * kRecordSize;
    if (start >= file.size()) return {};
    return file.substr(start, kRecordSize);
}

int record_count(const std::string& file) { return static_cast<int>(file.size() / kRecordSize); }

}  // namespace kit
