// termset from start-up to its end over an in-memory drive: the catalog
// screen, paging and selection, with any SCRNDEF.DAT, any CONFIGUR.DAT and
// any keys. \ANSI.SYS and a complete \CONFIG.SYS are on the drive, so the
// CONFIG.SYS check passes quietly.
//
// Input:
//   byte 0     flags: 0x01 SCRNDEF.DAT is there, 0x02 as raw bytes, 0x40
//              with the read-only attribute; 0x04 CONFIGUR.DAT is there,
//              0x08 as raw bytes, 0x10 with the read-only attribute; 0x20
//              the disk takes only 256 x byte 1 more bytes
//   byte 1     free disk space, in 256-byte units
//   2 bytes    length n of the catalog part (little-endian), n bytes
//   2 bytes    length m of the configuration part, m bytes
//   the rest   the keys, at most the first 256 (a few dozen commands: more
//              only make an input slower, not reach further)
// A raw part is the file's bytes. Otherwise the catalog part describes a
// catalog: its entry count byte, a length change byte, 8 bytes of version
// text, then terminal names of 22 bytes each (further entries up to the
// count get made-up names); and the configuration part a configuration
// file: its number of records, a length change byte and the start of the
// console records. A length change byte c below 128 cuts 7 x c bytes off
// the end, one from 128 on adds c - 128 bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "memory_drive.h"
#include "runtime/program.h"
#include "scripted_program.h"
#include "termset/formats.h"
#include "termset/state.h"
#include "termset_session.h"

namespace {

constexpr size_t RECORD = RECORD_SIZE;
constexpr int PAGE = ENTRIES_PER_SCREEN;
constexpr size_t CONSOLE_RECORDS = CONSOLE_COUNT;
constexpr size_t MAX_KEYS = 256;
const std::string CATALOG = "SCRNDEF.DAT";
const std::string CONFIGURATION = "CONFIGUR.DAT";
const std::string COMPLETE_CONFIG_SYS = "DEVICE=ANSI.SYS\r\nFILES=20\r\n";

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    uint8_t byte() { return at < size ? data[at++] : 0; }
    std::string take(size_t n) {
        n = std::min(n, size - at);
        std::string part(reinterpret_cast<const char*>(data + at), n);
        at += n;
        return part;
    }
    size_t length() {
        const size_t low = byte();
        return low | (size_t{byte()} << 8);
    }
};

void change_length(std::string& file, uint8_t change) {
    if (change < 128) {
        file.resize(file.size() - std::min(file.size(), size_t{change} * 7));
    } else {
        for (int i = 0; i < change - 128; ++i) file += static_cast<char>(0xA5 ^ i);
    }
}

std::string build_catalog(const std::string& part) {
    Reader in{reinterpret_cast<const uint8_t*>(part.data()), part.size()};
    const uint8_t count = in.byte();
    const uint8_t change = in.byte();
    const std::string version = in.take(8);
    std::string file(RECORD, '\0');
    file[0] = static_cast<char>(count);
    for (size_t i = 1; i < 25; ++i) file[i] = static_cast<char>(0x55);
    file.replace(25, version.size(), version);
    const size_t entries = std::max<size_t>(static_cast<int8_t>(count) > 0 ? count : 0,
                                            (part.size() - std::min(part.size(), size_t{10})) / 22);
    for (size_t entry = 1; entry <= entries && entry <= 130; ++entry) {
        std::string record(RECORD, '\0');
        std::string name = in.take(TERMINAL_NAME_LENGTH);
        if (name.empty()) name = "Terminal " + std::to_string(entry);
        record.replace(0, name.size(), name);
        for (size_t i = TERMINAL_NAME_LENGTH; i < RECORD; ++i) {
            record[i] = static_cast<char>(entry * 31 + i);
        }
        file += record;
    }
    change_length(file, change);
    return file;
}

std::string build_configuration(const std::string& part) {
    Reader in{reinterpret_cast<const uint8_t*>(part.data()), part.size()};
    const size_t records = in.byte() % 80;
    const uint8_t change = in.byte();
    const std::string start = in.take(RECORD);
    std::string file;
    for (size_t n = 0; n < records; ++n) {
        std::string record(RECORD, '\0');
        if (n == 0) {
            record[0] = static_cast<char>(CONSOLE_COUNT);
        } else if (n <= CONSOLE_RECORDS) {
            record.replace(0, start.size(), start);
            for (size_t i = start.size(); i < RECORD; ++i) record[i] = static_cast<char>(n + i * 7);
        }
        file += record;
    }
    change_length(file, change);
    return file;
}

std::string record_of(const std::string& file, size_t n) {
    return n * RECORD < file.size() ? file.substr(n * RECORD, RECORD) : std::string();
}

int entry_count(const std::string& catalog) {
    return catalog.empty() ? 0 : static_cast<int8_t>(catalog[0]);
}

// The catalog entry, 1 to count, that a record is a whole copy of, or 0.
bool is_catalog_entry(const std::string& catalog, const std::string& record) {
    for (int n = 1; n <= entry_count(catalog); ++n) {
        const std::string entry = record_of(catalog, static_cast<size_t>(n));
        if (entry.size() == RECORD && entry == record) return true;
    }
    return false;
}

// The record that the creation of CONFIGUR.DAT puts in the console records:
// the first entry whose name begins with "IBM Pc", else zeros.
std::string default_record(const std::string& catalog, bool catalog_present) {
    if (catalog_present) {
        for (int n = 1; n <= entry_count(catalog); ++n) {
            const std::string entry = record_of(catalog, static_cast<size_t>(n));
            if (entry.compare(0, 6, "IBM Pc") == 0) return entry;
        }
    }
    return std::string(RECORD, '\0');
}

size_t line_feeds(const std::string& name) {
    size_t count = 0;
    for (size_t i = 0; i < name.size() && i < TERMINAL_NAME_LENGTH && name[i] != '\0'; ++i) {
        count += name[i] == '\n' ? 1 : 0;
    }
    return count;
}

// Everything on one screen but the catalog rows, and the most that a
// command prints before the next screen: scrolling, title, version line,
// custom slot, rules, status line with any terminal name, prompt; the
// advice for choice 99.
constexpr size_t SCREEN_FRAME = 1100;

// Checks one stretch of the run between two key requests. The screen is
// drawn after everything the stretch does to CONFIGUR.DAT (its creation, the
// read of the console record, a selection): from there on the catalog is
// read as the header and then one page, at most 47 entries in a row from 1,
// 48 or 95 up to the entry count, all of them unless one could not be read.
// The only other read there is a selection's that failed, and a creation
// that failed reads the catalog up to its failure without a screen. The stretch
// prints no more than the entries read and the frame.
void check_screen(const std::vector<MemoryDrive::Access>& accesses, size_t from, size_t to,
                  const std::string& console, const std::string& catalog) {
    size_t screen_from = from;
    // A creation of CONFIGUR.DAT runs from its create to the close after its
    // writes (the create itself closes and opens the file again).
    bool creating = false;
    bool written = false;
    for (size_t i = from; i < to; ++i) {
        const MemoryDrive::Access& a = accesses[i];
        if (a.name != CONFIGURATION) continue;
        screen_from = i + 1;
        if (a.function == DOS_CREATE && a.result == 0) {
            creating = true;
            written = false;
        }
        if (a.function == DOS_WRITE) written = true;
        if (a.function == DOS_CLOSE && written) creating = false;
    }
    // A creation that failed part way, in its search of the catalog for the
    // default terminal: its report comes before any screen.
    if (creating) screen_from = to;
    std::vector<uint32_t> reads;  // the records of SCRNDEF.DAT read, in order
    for (size_t i = screen_from; i < to; ++i) {
        const MemoryDrive::Access& a = accesses[i];
        if (a.function == DOS_READ && a.name == CATALOG && a.position % RECORD == 0) {
            reads.push_back(a.position / RECORD);
        }
    }
    auto readable = [&](uint32_t record) { return catalog.size() >= (size_t{record} + 1) * RECORD; };
    size_t page_bytes = SCREEN_FRAME;
    if (!reads.empty() && reads.front() != 0) {
        FUZZ_CHECK(reads.size() == 1 && !readable(reads.front()),
                   "catalog read before the screen's header: record " + std::to_string(reads.front()));
    } else if (!reads.empty()) {
        const int count = entry_count(catalog);
        const uint32_t first = reads.size() > 1 ? reads[1] : 1;
        FUZZ_CHECK((first - 1) % PAGE == 0, "a page starts at entry " + std::to_string(first));
        FUZZ_CHECK(reads.size() - 1 <= static_cast<size_t>(PAGE),
                   std::to_string(reads.size() - 1) + " entries on a page");
        for (size_t k = 1; k < reads.size(); ++k) {
            FUZZ_CHECK(reads[k] == first + k - 1, "entries out of order on a page");
            FUZZ_CHECK(static_cast<int>(reads[k]) <= count, "entry beyond the count on a page");
            FUZZ_CHECK(k + 1 == reads.size() || readable(reads[k]), "a catalog read after a failed one");
            page_bytes += 26 + 2 + line_feeds(record_of(catalog, reads[k]));
        }
        if (readable(reads.back())) {
            const int last = std::min<int>(static_cast<int>(first) + PAGE - 1, count);
            FUZZ_CHECK(static_cast<int>(reads.size()) - 1 == std::max(0, last - static_cast<int>(first) + 1),
                       "page of " + std::to_string(reads.size() - 1) + " entries from " +
                           std::to_string(first) + " of " + std::to_string(count));
        }
    }
    FUZZ_CHECK(console.size() <= page_bytes,
               std::to_string(console.size()) + " bytes between two keys: " + fuzz_quote(console));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in{data, size};
    const uint8_t flags = in.byte();
    const uint8_t free_space = in.byte();
    const std::string catalog_part = in.take(in.length());
    const std::string configuration_part = in.take(in.length());
    const std::string keys = in.take(MAX_KEYS);

    const bool catalog_present = (flags & 0x01) != 0;
    const bool configuration_present = (flags & 0x04) != 0;
    const bool disk_limited = (flags & 0x20) != 0;
    const std::string catalog = !catalog_present   ? std::string()
                                : (flags & 0x02)   ? catalog_part
                                                   : build_catalog(catalog_part);
    const std::string configuration = !configuration_present ? std::string()
                                      : (flags & 0x08)       ? configuration_part
                                                             : build_configuration(configuration_part);

    MemoryDrive drive;
    drive.put("\\ANSI.SYS", "ANSI driver");
    drive.put("\\CONFIG.SYS", COMPLETE_CONFIG_SYS);
    if (catalog_present) drive.put(CATALOG, catalog, (flags & 0x40) != 0);
    if (configuration_present) drive.put(CONFIGURATION, configuration, (flags & 0x10) != 0);
    if (disk_limited) drive.set_free_space(size_t{free_space} * 256);

    reset_termset();
    int status = -1;
    {
        ScriptedProgram program(keys, &drive);
        try {
            program_main("");
        } catch (const ProgramEnded& end) {
            status = end.status;
        }
    }
    const std::string& console = ScriptedProgram::console();

    // It ends with the status the check left (0), or 2 after a failure
    // report on one of its data files, which is then the last thing shown.
    const size_t report = console.find("\r\n\r\nFIO ERROR #");
    FUZZ_CHECK(status == 0 || status == 2, "status " + std::to_string(status));
    if (status == 2) {
        FUZZ_CHECK(report != std::string::npos, "status 2 without a report");
        const std::string tail = console.substr(console.find(" while accessing file ", report));
        FUZZ_CHECK(tail == " while accessing file " + CATALOG + "\r\n\r\n" ||
                       tail == " while accessing file " + CONFIGURATION + "\r\n\r\n",
                   fuzz_quote(tail));
    }

    // The catalog is only read; no file appears but CONFIGUR.DAT.
    FUZZ_CHECK(drive.has(CATALOG) == catalog_present && drive.bytes(CATALOG) == catalog, "SCRNDEF.DAT changed");
    for (const MemoryDrive::Access& a : drive.accesses()) {
        FUZZ_CHECK(!(a.function == DOS_WRITE && a.name == CATALOG), "SCRNDEF.DAT written");
    }
    FUZZ_CHECK(drive.bytes("\\CONFIG.SYS") == COMPLETE_CONFIG_SYS, "CONFIG.SYS changed");
    const std::set<std::string> allowed = {"ANSI.SYS", "CONFIG.SYS", CATALOG, CONFIGURATION};
    for (const std::string& name : drive.names()) FUZZ_CHECK(allowed.count(name) == 1, "new file " + name);

    // Screen by screen.
    const std::vector<size_t>& at_accesses = ScriptedProgram::accesses_at_key_requests();
    const std::vector<size_t>& at_console = ScriptedProgram::console_at_key_requests();
    size_t access_from = 0;
    size_t console_from = 0;
    for (size_t k = 0; k <= at_accesses.size(); ++k) {
        const size_t access_to = k < at_accesses.size() ? at_accesses[k] : drive.accesses().size();
        const size_t console_to = k < at_console.size() ? at_console[k] : console.size();
        check_screen(drive.accesses(), access_from, access_to,
                     console.substr(console_from, console_to - console_from), catalog);
        access_from = access_to;
        console_from = console_to;
    }

    // CONFIGUR.DAT: whole after every run, a failed one included (its
    // report undoes what changed since the last prompt).
    const std::string after = drive.bytes(CONFIGURATION);
    if (!configuration_present) {
        // Created whole, or not at all.
        if (!drive.has(CONFIGURATION)) {
            FUZZ_CHECK(status == 2, "CONFIGUR.DAT missing after a run that went well");
            return 0;
        }
        FUZZ_CHECK(after.size() == (CONFIG_LAST_RECORD + 1) * RECORD,
                   "created CONFIGUR.DAT of " + std::to_string(after.size()) + " bytes");
        std::string header(RECORD, '\0');
        header[0] = static_cast<char>(CONSOLE_COUNT);
        FUZZ_CHECK(record_of(after, 0) == header, "header record");
        FUZZ_CHECK(after.find_first_not_of('\0', (CONSOLE_RECORDS + 1) * RECORD) == std::string::npos,
                   "spare records not zero");
    } else {
        FUZZ_CHECK(drive.has(CONFIGURATION), "CONFIGUR.DAT deleted");
        // Whole records, written in their places: what was outside the
        // console records stays, and a file that grew ends on a record.
        FUZZ_CHECK(after.size() == configuration.size() || after.size() % RECORD == 0,
                   "CONFIGUR.DAT of " + std::to_string(after.size()) + " bytes");
        FUZZ_CHECK(after.size() >= configuration.size(), "CONFIGUR.DAT shortened");
        FUZZ_CHECK(record_of(after, 0) == record_of(configuration, 0), "header record changed");
        const size_t spare = (CONSOLE_RECORDS + 1) * RECORD;
        FUZZ_CHECK(after.size() <= spare || configuration.size() <= spare ||
                       after.compare(spare, std::string::npos, configuration, spare) == 0,
                   "spare records changed");
    }

    // The console records hold one record 32 times: as they were, or one
    // whole catalog entry copied by a selection (or the default terminal
    // of a new file).
    bool changed = false;
    const std::string first = record_of(after, 1);
    for (size_t n = 1; n <= CONSOLE_RECORDS; ++n) {
        changed = changed || record_of(after, n) != record_of(configuration, n);
    }
    if (!changed) return 0;
    for (size_t n = 2; n <= CONSOLE_RECORDS; ++n) {
        FUZZ_CHECK(record_of(after, n) == first, "console record " + std::to_string(n) + " differs from record 1");
    }
    const bool created = !configuration_present;
    FUZZ_CHECK(is_catalog_entry(catalog, first) || (created && first == default_record(catalog, catalog_present)),
               "console records are no catalog entry: " + fuzz_quote(first.substr(0, TERMINAL_NAME_LENGTH)));
    return 0;
}
