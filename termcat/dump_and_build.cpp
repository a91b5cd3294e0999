// termcat dump and termcat build.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "termcat/catalog_text.h"
#include "termcat/commands.h"
#include "termcat/diagnostics.h"
#include "termcat/file_kind.h"
#include "termcat/output_file.h"

namespace termcat {

namespace {

// No catalog text comes near this; it keeps a wrong input (a device, say)
// from filling the memory.
constexpr std::size_t kLongestText = std::size_t{16} * 1024 * 1024;

// Reads the whole input into text, replacing what it held. path is what gets opened, with - for
// standard input, while name is used in messages only.
bool read_text(const std::string& path, const std::string& name, std::string& text) {
    std::FILE* in = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        diagnose(name, std::strerror(errno));
        return false;
    }
    text.clear();
    char piece[65536];
    std::size_t n = 0;
    bool too_long = false;
    // The limit is tested after each piece, so text can exceed it by at most one piece of 65536
    // bytes. A text of exactly 16 MiB is still accepted.
    while (!too_long && (n = std::fread(piece, 1, sizeof piece, in)) > 0) {
        text.append(piece, n);
        too_long = text.size() > kLongestText;
    }
    // The error state has to be read before fclose, after which the stream can't be asked.
    const bool failed = std::ferror(in) != 0;
    if (in != stdin) std::fclose(in);
    if (too_long || failed) {
        diagnose(name, too_long ? "too long for a catalog text" : "read error");
        return false;
    }
    return true;
}

}  // namespace

int dump_catalog(const std::string& catalog_path) {
    RecordFile file;
    Catalog catalog;
    // The order matters: the file is loaded, then its kind is tested, then its records are taken
    // over. Nothing has been printed yet when one of these fails.
    if (!load_record_file(catalog_path, file) || !is_kind_expected(file, FileKind::catalog) ||
        !catalog_from_file(file, catalog)) {
        return 1;
    }
    const std::string text = catalog_text(catalog);
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (std::fflush(stdout) != 0) {
        diagnose("standard output", "write error");
        return 1;
    }
    return 0;
}

int build_catalog(const std::string& text_path, const std::string& output_path) {
    const std::string name = text_path == "-" ? "standard input" : text_path;
    std::string text;
    ParsedCatalog parsed;
    if (!read_text(text_path, name, text) || !parse_catalog_text(text, name, parsed)) return 1;

    // What check would find, the build refuses: termset would stumble on it.
    const std::vector<unsigned char> bytes = parsed.catalog.bytes();
    const std::vector<CatalogFault> faults = catalog_faults(bytes);
    // The parser stops at its first fault, but here each fault found gets its own diagnostic.
    for (const CatalogFault& fault : faults) {
        // Entry numbers start at 1 and entry_lines at 0, so a fault in entry 3 is reported at
        // entry_lines[2]. The parser adds to both lists together, which keeps them in step.
        const std::size_t line = fault.entry == 0 ? parsed.header_line
                                                  : parsed.entry_lines[static_cast<std::size_t>(fault.entry) - 1];
        diagnose(at_line(name, line), fault.message);
    }
    // The output is first touched after this test, so a refused text leaves an existing catalog as
    // it was.
    if (!faults.empty()) return 1;
    return write_file_whole(output_path, bytes) ? 0 : 1;
}

}  // namespace termcat
