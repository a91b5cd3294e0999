// termcat list and termcat check.
#include <cstdio>

#include "termcat/catalog.h"
#include "termcat/commands.h"
#include "termcat/diagnostics.h"
#include "termcat/file_kind.h"
#include "termset/record_view.h"

namespace termcat {

int list_catalog(const std::string& catalog_path) {
    RecordFile file;
    if (!load_record_file(catalog_path, file) || !is_kind_expected(file, FileKind::catalog)) return 1;
    if (!file.has_record(0)) {
        diagnose(file.name, std::to_string(file.bytes.size()) + " bytes: no whole header record");
        return 1;
    }
    // A file of no whole number of records, or whose version holds bytes no
    // catalog's does, is no catalog: nothing of it is listed, as check
    // would refuse it. An entry count that termset reads as none, or as
    // more than the file holds, is listed as termset lists it.
    if (file.bytes.size() % kRecordSize != 0) {
        diagnose(file.name, std::to_string(file.bytes.size()) + " bytes is not a whole number of " +
                                std::to_string(kRecordSize) + "-byte records: not a terminal catalog");
        return 1;
    }
    char version[CATALOG_VERSION_SHOWN + 1];
    catalog_version_shown(file.record(0), version);
    for (const char* at = version; *at != '\0'; ++at) {
        const auto byte = static_cast<unsigned char>(*at);
        if (byte < 0x20 || byte >= 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02x", byte);
            diagnose(file.name, std::string("the version field holds the byte ") + hex + ": not a terminal catalog");
            return 1;
        }
    }
    std::printf("version %s\n", printable(version).c_str());
    const int count = catalog_entry_count(file.record(0));
    for (int entry = 1; entry <= count; ++entry) {
        if (!file.has_record(static_cast<std::size_t>(entry))) {
            std::fflush(stdout);
            diagnose(file.name, "entry " + std::to_string(entry) + " is missing: the entry count is " +
                                    std::to_string(count) + " but the file holds " +
                                    std::to_string(file.whole_records() - 1) + " whole entries");
            return 1;
        }
        std::printf("%3d  %s\n", entry, printable(name_field(file.record(static_cast<std::size_t>(entry)))).c_str());
    }
    return 0;
}

int check_catalog(const std::string& catalog_path) {
    RecordFile file;
    if (!load_record_file(catalog_path, file) || !is_kind_expected(file, FileKind::catalog)) return 1;
    // Works on the raw bytes, not on a Catalog, so that a partial record at the end can be found
    // too.
    const std::vector<CatalogFault> faults = catalog_faults(file.bytes);
    for (const CatalogFault& fault : faults) {
        // Entry 0 stands for the file and its header, where an entry number in front would
        // mislead.
        diagnose(file.name, fault.entry == 0 ? fault.message
                                             : "entry " + std::to_string(fault.entry) + ": " + fault.message);
    }
    return faults.empty() ? 0 : 1;
}

}  // namespace termcat
