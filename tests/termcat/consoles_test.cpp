// consoles shows each console record as termset shows it at start-up, says
// which catalog entry a record copies, and never writes CONFIGUR.DAT.
#include <ostream>
#include <set>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "e2e_termset/kit_files.h"
#include "harness/process_runner.h"
#include "tool_run.h"

namespace {

using kit::catalog;
using kit::definition;
using kit::zero_record;

// Entries are numbered from 1 behind the header record, so kit::record(kCatalog, 2) is "Televideo
// 925" and record 3 is "Wyse 50".
const std::string kCatalog = catalog({"IBM Pc", "Televideo 925", "Wyse 50"});

// What termset shows as "Currently Set Up As" for console 0.
std::string termset_shows(const TempDir& dir) {
    // Runs the real termset on the same directory, handed over through BREVANDOR_DRIVE, and cuts
    // the name out of its screen between two fixed texts.
    RunOptions options;
    options.program = TERMSET_MULTIUSER_PATH;
    options.cwd = dir.path();
    options.env = {{"BREVANDOR_DRIVE", dir.path()}};
    options.input = "Q\r";
    const RunResult result = run_program(options);
    EXPECT_EQ(result.exit_status, 0);
    const std::string before = "Currently Set Up As:";
    const std::string after = ": For Console Number:0:";
    const std::size_t start = result.output.find(before);
    const std::size_t end = result.output.find(after, start);
    // ADD_FAILURE is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns a string. Leaving early also keeps npos out of the arithmetic below.
    if (start == std::string::npos || end == std::string::npos) {
        ADD_FAILURE() << "no status line in termset's screen";
        return "";
    }
    // With the first text found at 100 and 20 characters long, and the second found at 126, the
    // name is 126 - 100 - 20 = 6 characters, as for "IBM Pc".
    return result.output.substr(start + before.size(), end - start - before.size());
}

// Writes the bytes exactly as given over the front of a finished record, so a case can choose any
// first byte. Where a case gives no NUL, the bytes after its text are those definition put there.
std::string record_with_name(const std::string& name_field) {
    std::string record = definition("", 4);
    record.replace(0, name_field.size(), name_field);
    return record;
}

struct ConsoleCase {
    const char* name;
    std::string record;
    std::string shown;
};
void PrintTo(const ConsoleCase& c, std::ostream* os) { *os << c.name; }

class ConsoleRecord : public ::testing::TestWithParam<ConsoleCase> {};

// Both programs are held to the same expected text, so a case fails if either one departs from it.
// Only the first line is compared, because termset_shows reads the status of console 0.
TEST_P(ConsoleRecord, ShowsWhatTermsetShows) {
    const ConsoleCase& c = GetParam();
    TempDir dir;
    write_file(dir.file("SCRNDEF.DAT"), kCatalog);
    write_file(dir.file("CONFIGUR.DAT"), kit::configuration(c.record));

    const ToolRun run = run_termcat({"consoles"}, "", dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string first_line = run.out.substr(0, run.out.find('\n'));
    EXPECT_EQ(first_line, " 0  " + c.shown);
    EXPECT_EQ(c.shown, termset_shows(dir));
}

// The first byte decides whether a name is shown. Space (0x20) and tilde (0x7e) are accepted,
// while 0x7f, just past the tilde, gives UNDEFINED, as do 0x1b, 0x80 and zero. Literals such as
// "\x1b" "Escape" are split because the E would otherwise be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Records, ConsoleRecord,
    ::testing::Values(
        ConsoleCase{"AllZero", zero_record(), "UNDEFINED"},
        ConsoleCase{"CatalogEntry", definition("IBM Pc", 1), "IBM Pc"},
        ConsoleCase{"NameFillsTheField", definition("Twenty-two characters!", 2), "Twenty-two characters!"},
        ConsoleCase{"LeadingSpace", record_with_name(std::string(" Spaced\0", 8)), " Spaced"},
        ConsoleCase{"TildeFirst", record_with_name(std::string("~Tilde\0", 7)), "~Tilde"},
        ConsoleCase{"ControlByteFirst", record_with_name("\x1b" "Escape"), "UNDEFINED"},
        ConsoleCase{"DeleteFirst", record_with_name("\x7f" "Delete"), "UNDEFINED"},
        ConsoleCase{"HighByteFirst", record_with_name("\x80" "High"), "UNDEFINED"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Consoles, WithTheCatalogNamesTheEntryEachRecordCopies) {
    std::string changed = kit::record(kCatalog, 2);
    // One bit is flipped at byte 300, well past the 22-byte name. The record still shows as
    // "Televideo 925" but no longer equals entry 2, so it has to be reported as "differs".
    changed[300] = static_cast<char>(changed[300] ^ 1);
    std::string file = zero_record();
    file[0] = 32;
    for (int console = 0; console < kit::kConsoleRecords; ++console) {
        const int kind = console % 4;
        file += kind == 0 ? kit::record(kCatalog, 2)
              : kind == 1 ? kit::record(kCatalog, 3)
              : kind == 2 ? changed
                          : zero_record();
    }
    TempDir dir;
    write_file(dir.file("SCRNDEF.DAT"), kCatalog);
    write_file(dir.file("CONFIGUR.DAT"), file);

    const ToolRun run = run_termcat({"consoles", "CONFIGUR.DAT", "--catalog", "SCRNDEF.DAT"}, "", dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    std::string expected;
    for (int console = 0; console < kit::kConsoleRecords; ++console) {
        char line[80];
        // Indexed by console % 4, in the same order as the kinds written above; change both
        // together. Names are padded to 22 columns and followed by two spaces. An all-zero record
        // equals no entry, so it differs too.
        const char* shown[] = {"Televideo 925           entry 2", "Wyse 50                 entry 3",
                               "Televideo 925           differs", "UNDEFINED               differs"};
        std::snprintf(line, sizeof line, "%2d  %s\n", console, shown[console % 4]);
        expected += line;
    }
    EXPECT_EQ(run.out, expected);
}

TEST(Consoles, NeverWritesTheConfigurationFile) {
    TempDir dir;
    const std::string file = kit::marked_configuration(definition("IBM Pc", 1));
    write_file(dir.file("CONFIGUR.DAT"), file);
    write_file(dir.file("SCRNDEF.DAT"), kCatalog);
    // Mode 0444 does not stop a process running as root, so the bytes and the modification time
    // are compared as well. The time would give away even a rewrite with identical bytes.
    ASSERT_EQ(chmod(dir.file("CONFIGUR.DAT").c_str(), 0444), 0);
    struct stat before, after;
    ASSERT_EQ(stat(dir.file("CONFIGUR.DAT").c_str(), &before), 0);

    const ToolRun run = run_termcat({"consoles", "--catalog=SCRNDEF.DAT"}, "", dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(stat(dir.file("CONFIGUR.DAT").c_str(), &after), 0);
    EXPECT_EQ(read_file(dir.file("CONFIGUR.DAT")), file);
    EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
}

TEST(Consoles, StopsAtTheFirstMissingRecord) {
    TempDir dir;
    // Three whole records and 10 bytes are left: the header and consoles 0 and 1. Console n sits
    // in record n + 1, so console 2 needs record 3, which is cut. The lines already printed stay.
    write_file(dir.file("CONFIGUR.DAT"), kit::configuration(definition("IBM Pc", 1)).substr(0, 3 * 628 + 10));
    const ToolRun run = run_termcat({"consoles"}, "", dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, " 0  IBM Pc\n 1  IBM Pc\n");
    EXPECT_EQ(run.err, "termcat: CONFIGUR.DAT: console 2: record 3 is missing (the file holds 3 whole records)\n");
}

// The configuration file is sound here, yet standard output must stay empty: the catalog is read
// through its count before a console is shown.
TEST(Consoles, RefusesACatalogWhoseCountRunsPastItsEntries) {
    TempDir dir;
    write_file(dir.file("CONFIGUR.DAT"), kit::configuration(zero_record()));
    write_file(dir.file("SCRNDEF.DAT"), kit::catalog_with_count(4, {"A", "B"}));
    const ToolRun run = run_termcat({"consoles", "--catalog", "SCRNDEF.DAT"}, "", dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "termcat: SCRNDEF.DAT: entry 3 is missing: the entry count is 4\n");
}

}  // namespace
