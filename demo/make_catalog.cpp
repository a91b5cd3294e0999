// make_catalog <catalog text> <SCRNDEF.DAT>
//
// Turns the readable catalog text (its format is described at the top of
// sample_catalog.txt) into the binary terminal catalog: record 0 the header
// with the entry count and the version text, records 1 to N the terminal
// definitions, 628 bytes each.
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// In a definition the name fills bytes 0 to 21, columns and lines take bytes 22 and 23, and five
// slots of 32 bytes run from 24 to 183. The rest of the record stays zero.
constexpr std::size_t RECORD_SIZE = 628;
constexpr std::size_t NAME_LENGTH = 22;
constexpr std::size_t VERSION_OFFSET = 25;
constexpr std::size_t VERSION_MAX = 6;
constexpr std::size_t MAX_ENTRIES = 127;  // the count byte is read as signed
constexpr std::size_t COLUMNS_OFFSET = 22;
constexpr std::size_t LINES_OFFSET = 23;
constexpr std::size_t SEQUENCES_OFFSET = 24;
constexpr std::size_t SEQUENCE_SLOT = 32;
constexpr std::size_t SEQUENCE_COUNT = 5;
// Name, columns and lines come before the sequences, which makes 8 fields a line.
constexpr std::size_t FIELD_COUNT = 3 + SEQUENCE_COUNT;

using Record = std::array<unsigned char, RECORD_SIZE>;

// Dropping the carriage return as well lets a text with DOS line ends read the same as one
// without.
std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Splits at every | that is not written as \|; the escapes stay for decode.
std::vector<std::string> split_fields(const std::string& line) {
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            fields.back() += line.substr(i, 2);
            ++i;
        } else if (line[i] == '|') {
            fields.emplace_back();
        } else {
            fields.back() += line[i];
        }
    }
    // Fields are trimmed while still escaped, so a sequence that begins or ends with a blank has
    // to write it as \x20.
    for (auto& field : fields) field = trim(field);
    return fields;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Turns the escapes of one field into bytes: \e[7m becomes the four bytes ESC, [, 7 and m. On
// failure error holds the reason, and bytes may hold the part decoded so far.
bool decode_sequence(const std::string& field, std::string& bytes, std::string& error) {
    bytes.clear();
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            bytes += field[i];
            continue;
        }
        if (i + 1 >= field.size()) {
            error = "a lone backslash at the end of \"" + field + "\"";
            return false;
        }
        const char kind = field[++i];
        if (kind == 'e') {
            bytes += '\x1b';
        } else if (kind == '\\' || kind == '|') {
            // i stands on the x here, so both digits must lie within the field; otherwise the
            // escape is reported as unknown.
            bytes += kind;
        } else if (kind == 'x' && i + 2 < field.size() && hex_digit(field[i + 1]) >= 0 &&
                   hex_digit(field[i + 2]) >= 0) {
            // The first digit counts sixteen times: \x1b is 1 * 16 + 11 = 27.
            bytes += static_cast<char>(hex_digit(field[i + 1]) * 16 + hex_digit(field[i + 2]));
            i += 2;
        } else {
            error = std::string("an unknown escape \\") + kind + " in \"" + field + "\"";
            return false;
        }
    }
    // Measured after decoding, so \x1b counts as one byte. One byte of the 32 in a slot is needed
    // for the length.
    if (bytes.size() > SEQUENCE_SLOT - 1) {
        error = "the sequence \"" + field + "\" is longer than 31 bytes";
        return false;
    }
    return true;
}

bool parse_size(const std::string& field, unsigned char& value) {
    // At most three digits keeps the number at 999 or below, so the sum cannot overflow before the
    // range test.
    if (field.empty() || field.size() > 3) return false;
    unsigned number = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + static_cast<unsigned>(c - '0');
    }
    if (number == 0 || number > 255) return false;
    value = static_cast<unsigned char>(number);
    return true;
}

bool make_definition(const std::vector<std::string>& fields, Record& record, std::string& error) {
    // The caller's record is not initialised, and the bytes after a short name or sequence must be
    // zero.
    record.fill(0);
    if (fields.size() != FIELD_COUNT) {
        error = "expected " + std::to_string(FIELD_COUNT) + " fields, found " +
                std::to_string(fields.size());
        return false;
    }
    const std::string& name = fields[0];
    if (name.empty() || name.size() > NAME_LENGTH) {
        error = "a terminal name needs 1 to 22 characters: \"" + name + "\"";
        return false;
    }
    std::copy(name.begin(), name.end(), record.begin());
    if (!parse_size(fields[1], record[COLUMNS_OFFSET]) || !parse_size(fields[2], record[LINES_OFFSET])) {
        error = "columns and lines are numbers from 1 to 255";
        return false;
    }
    for (std::size_t s = 0; s < SEQUENCE_COUNT; ++s) {
        std::string bytes;
        if (!decode_sequence(fields[3 + s], bytes, error)) return false;
        const std::size_t slot = SEQUENCES_OFFSET + s * SEQUENCE_SLOT;
        record[slot] = static_cast<unsigned char>(bytes.size());
        // The bytes follow their length, and the limit of 31 in decode_sequence keeps them from
        // running into the next slot.
        std::copy(bytes.begin(), bytes.end(), record.begin() + static_cast<long>(slot) + 1);
    }
    return true;
}

struct Catalog {
    std::string version;
    // The header goes first in the file, so entries[0] becomes record 1.
    std::vector<Record> entries;
};

// Stops at the first bad line and names it by number, counting blank lines and remarks too. After
// a failure the catalog may be partly filled.
bool read_catalog(const char* path, Catalog& catalog) {
    std::ifstream in(path);
    if (!in) {
        std::cerr << "make_catalog: cannot read " << path << "\n";
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string text = trim(line);
        if (text.empty() || text[0] == '#') continue;
        std::string error;
        // The missing bar tells a version line from a terminal whose name happens to begin with
        // "version". A later version line replaces an earlier one.
        if (text.rfind("version", 0) == 0 && text.find('|') == std::string::npos) {
            catalog.version = trim(text.substr(7));
            if (catalog.version.size() > VERSION_MAX) error = "the version has more than 6 characters";
        } else {
            Record record;
            // Every failure in make_definition sets error, so an empty error below means that the
            // entry was added.
            if (make_definition(split_fields(text), record, error)) catalog.entries.push_back(record);
        }
        if (!error.empty()) {
            std::cerr << path << ":" << number << ": " << error << "\n";
            return false;
        }
    }
    if (catalog.entries.size() > MAX_ENTRIES) {
        std::cerr << path << ": more than 127 terminals\n";
        return false;
    }
    return true;
}

bool write_catalog(const char* path, const Catalog& catalog) {
    Record header{};
    header[0] = static_cast<unsigned char>(catalog.entries.size());
    // Relies on read_catalog having limited the version to 6 characters; a shorter one is followed
    // by zeros.
    std::copy(catalog.version.begin(), catalog.version.end(), header.begin() + VERSION_OFFSET);

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(header.data()), RECORD_SIZE);
    for (const Record& entry : catalog.entries) {
        out.write(reinterpret_cast<const char*>(entry.data()), RECORD_SIZE);
    }
    out.close();
    // Tested only after close, which writes out the buffered bytes, so one test covers a failed
    // open, write or final flush.
    if (!out) {
        std::cerr << "make_catalog: cannot write " << path << "\n";
        // Leaves no half-written catalog behind that could be taken for a whole one.
        std::remove(path);
        return false;
    }
    return true;
}

}  // namespace

// Ends with 2 for a wrong call, 1 when reading or writing failed, and 0 on success. The output is
// not touched until the whole text has been read without error.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_catalog <catalog text> <SCRNDEF.DAT>\n";
        return 2;
    }
    Catalog catalog;
    if (!read_catalog(argv[1], catalog)) return 1;
    return write_catalog(argv[2], catalog) ? 0 : 1;
}
