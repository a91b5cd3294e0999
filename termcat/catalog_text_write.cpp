/*
 * Writes a catalog in its text form: a count line where one is needed, the version, and for the
 * header and each entry the bytes that the quoted texts leave over. quoted() escapes a text and
 * write_bytes() writes the rest as offset lines. Zero lines are left out, which relies on the
 * parser starting each record as zeros.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "termcat/catalog_text.h"

namespace termcat {

namespace {

constexpr std::size_t kBytesPerLine = 16;

std::string quoted(const unsigned char* bytes, std::size_t length) {
    std::string out = "\"";
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char byte = bytes[i];
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += static_cast<char>(byte);
        } else {
            // Room for the backslash, the x, two digits and the NUL.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            out += hex;
        }
    }
    return out + "\"";
}

// The bytes from begin up to end in lines of 16, leaving out lines that
// hold only zero bytes.
void write_bytes(const Record& record, std::size_t begin, std::size_t end, std::string& out) {
    // Lines start at begin, not at multiples of 16: from 22 they go on to 38 and 54. When begin
    // lies past end, nothing is written.
    for (std::size_t start = begin; start < end; start += kBytesPerLine) {
        const std::size_t stop = std::min(end, start + kBytesPerLine);
        if (std::all_of(record.begin() + static_cast<long>(start), record.begin() + static_cast<long>(stop),
                        [](unsigned char b) { return b == 0; }))
            continue;
        char label[32];
        std::snprintf(label, sizeof label, "  +%-4zu", start);
        out += label;
        for (std::size_t i = start; i < stop; ++i) {
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02x", record[i]);
            out += hex;
        }
        out += '\n';
    }
}

}  // namespace

std::string catalog_text(const Catalog& catalog) {
    std::string out = "# terminal catalog, " + std::to_string(catalog.entries.size()) +
                      (catalog.entries.size() == 1 ? " entry\n" : " entries\n");
    // The parser fills in the number of entries by itself, so only a differing count needs a line.
    if (catalog.count() != static_cast<int>(catalog.entries.size())) {
        out += "count " + std::to_string(catalog.count()) + "\n";
    }
    const unsigned char* version = catalog.header.data() + kVersionOffset;
    // A version that fills its field has no NUL, so the search is bounded by the field.
    const std::size_t version_length = strnlen(reinterpret_cast<const char*>(version), kVersionField);
    out += "version " + quoted(version, version_length) + "\n";
    write_bytes(catalog.header, CATALOG_COUNT_OFFSET + 1, kVersionOffset, out);
    // The NUL after the version is skipped, as the version line already claims it. For "01.00" the
    // bytes start at 25 + 5 + 1 = 31.
    write_bytes(catalog.header, kVersionOffset + version_length + 1, kRecordSize, out);

    int number = 0;
    for (const Record& entry : catalog.entries) {
        const std::size_t name_length = name_field(entry.data()).size();
        out += "entry " + quoted(entry.data(), name_length) + "  # " + std::to_string(++number) + "\n";
        // Bytes left behind the name's NUL are kept as well. A name of 22 bytes gives the range 23
        // to 22, which is empty.
        write_bytes(entry, name_length + 1, kNameLength, out);
        write_bytes(entry, kNameLength, kRecordSize, out);
    }
    return out;
}

}  // namespace termcat
