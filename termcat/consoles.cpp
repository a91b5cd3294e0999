// termcat consoles: what each console record of CONFIGUR.DAT is set up as.
#include <algorithm>
#include <cstdio>

#include "termcat/catalog.h"
#include "termcat/commands.h"
#include "termcat/diagnostics.h"
#include "termcat/file_kind.h"
#include "termset/record_view.h"

namespace termcat {

namespace {

// The entries termset lists, 1 to the entry count; false with a diagnostic
// when the count runs past the records present.
bool listed_entries(const RecordFile& catalog, std::vector<const unsigned char*>& entries) {
    // is_kind_expected() lets a file without a whole header through, so it has to be caught here
    // before record 0 is read.
    if (!catalog.has_record(0)) {
        diagnose(catalog.name, std::to_string(catalog.bytes.size()) + " bytes: no whole header record");
        return false;
    }
    const int count = catalog_entry_count(catalog.record(0));
    // A count of zero or less lists nothing and still succeeds; each console is then shown as
    // "differs".
    for (int entry = 1; entry <= count; ++entry) {
        if (!catalog.has_record(static_cast<std::size_t>(entry))) {
            diagnose(catalog.name, "entry " + std::to_string(entry) + " is missing: the entry count is " +
                                       std::to_string(count));
            return false;
        }
        // Only the pointer is kept, so the catalog has to stay loaded and unchanged while entries
        // is in use.
        entries.push_back(catalog.record(static_cast<std::size_t>(entry)));
    }
    return true;
}

// Compares all 628 bytes, not just the name, so a record that was changed in one byte after
// copying differs. When several entries are equal, the lowest number is given; index 0 is entry 1.
std::string compared(const unsigned char* record, const std::vector<const unsigned char*>& entries) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (std::equal(record, record + kRecordSize, entries[i])) return "entry " + std::to_string(i + 1);
    }
    return "differs";
}

}  // namespace

int list_consoles(const std::string& configuration_path, const std::string& catalog_path) {
    RecordFile configuration;
    RecordFile catalog;
    std::vector<const unsigned char*> entries;
    if (!load_record_file(configuration_path, configuration) ||
        !is_kind_expected(configuration, FileKind::configuration)) {
        return 1;
    }
    const bool with_catalog = !catalog_path.empty();
    // Each test needs the one before it to have passed. The catalog is read and its entries are
    // gathered before the first console is printed, so a fault in it leaves no partial list.
    if (with_catalog && (!load_record_file(catalog_path, catalog) || !is_kind_expected(catalog, FileKind::catalog) ||
                         !listed_entries(catalog, entries))) {
        return 1;
    }
    for (int console = 0; console < CONSOLE_COUNT; ++console) {
        // Record 0 is the header, so console 0 has record 1.
        const auto record = static_cast<std::size_t>(console) + 1;
        // The kind test looks at the console count byte alone, so a file that is too short gets
        // this far. One without a whole header also passes it and fails here at console 0.
        if (!configuration.has_record(record)) {
            // Lines already printed may still be in the buffer; flushing puts them ahead of the
            // diagnostic when both streams go to the same place.
            std::fflush(stdout);
            diagnose(configuration.name, "console " + std::to_string(console) + ": record " +
                                             std::to_string(record) + " is missing (the file holds " +
                                             std::to_string(configuration.whole_records()) + " whole records)");
            return 1;
        }
        char name[TERMINAL_NAME_LENGTH + 1];
        console_terminal_shown(configuration.record(record), name);
        const std::string shown = printable(name);
        if (!with_catalog) {
            std::printf("%2d  %s\n", console, shown.c_str());
        } else {
            // The width of 22 pads short names to line up the last column; it does not cut longer
            // ones.
            std::printf("%2d  %-22s  %s\n", console, shown.c_str(),
                        compared(configuration.record(record), entries).c_str());
        }
    }
    return 0;
}

}  // namespace termcat
