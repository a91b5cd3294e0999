/*
 * Tells a catalog from a configuration file by the header and the number of records, and words the
 * result for messages. kind_of_file() decides, describe_file() puts the decision into text, and
 * is_kind_expected() uses both to turn away the wrong file before a command reads it.
 */
#include "termcat/file_kind.h"

#include <algorithm>

#include "termcat/diagnostics.h"
#include "termset/record_view.h"

namespace termcat {

namespace {

// Records are numbered from 0, so the number needed is one more than the last record's.
constexpr std::size_t kConfigurationRecords = CONFIG_LAST_RECORD + 1;

bool configuration_header(const unsigned char* header) {
    return header[CONSOLE_COUNT_OFFSET] == CONSOLE_COUNT &&
           std::all_of(header + 1, header + kRecordSize, [](unsigned char byte) { return byte == 0; });
}

}  // namespace

FileKind kind_of_file(const RecordFile& file) {
    if (!file.has_record(0)) return FileKind::neither;
    const unsigned char* header = file.record(0);
    // This test comes first, because a configuration file of whole records would also pass as a
    // catalog below. Bytes or records beyond the ones needed don't change the answer.
    if (configuration_header(header) && file.whole_records() >= kConfigurationRecords) {
        return FileKind::configuration;
    }
    return file.bytes.size() % kRecordSize == 0 ? FileKind::catalog : FileKind::neither;
}

std::string describe_file(const RecordFile& file) {
    switch (kind_of_file(file)) {
        case FileKind::configuration:
            return "a console configuration file (" + std::to_string(CONSOLE_COUNT) + " consoles, " +
                   std::to_string(file.whole_records()) + " records)";
        case FileKind::catalog: {
            // The count is signed, so a header byte of 0xFF is shown as -1 entries.
            const int count = catalog_entry_count(file.record(0));
            char version[CATALOG_VERSION_SHOWN + 1];
            catalog_version_shown(file.record(0), version);
            return "a terminal catalog (" + std::to_string(count) + (count == 1 ? " entry" : " entries") +
                   ", version \"" + printable(version) + "\")";
        }
        case FileKind::neither: break;
    }
    const std::string size = std::to_string(file.bytes.size()) + " bytes";
    return "neither a terminal catalog nor a console configuration file (" + size +
           (file.has_record(0) ? ", not a whole number of 628-byte records)" : ", less than a header record)");
}

// A file that is neither kind is not refused as a catalog: a header followed by part of a record
// passes, and the command deals with the odd length itself.
bool is_kind_expected(const RecordFile& file, FileKind expected) {
    if (!file.has_record(0)) return true;  // the command says what is missing
    // termset never reads a configuration file's header past its console
    // count, so only that byte tells a catalog where a configuration file
    // is expected.
    const bool refused = expected == FileKind::catalog
                             ? kind_of_file(file) == FileKind::configuration
                             : file.record(0)[CONSOLE_COUNT_OFFSET] != CONSOLE_COUNT;
    if (!refused) return true;
    diagnose(file.name, describe_file(file) + (expected == FileKind::catalog ? ", not a terminal catalog"
                                                                            : ", not a console configuration file"));
    return false;
}

}  // namespace termcat
