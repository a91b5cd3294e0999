// check names everything in a catalog that termset would stumble on; list
// shows the entries and the version as termset's screen does.
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "e2e_termset/kit_files.h"
#include "harness/process_runner.h"
#include "tool_run.h"

namespace {

using kit::catalog;
using kit::catalog_with_count;

// The header is record 0, so entry 2 starts at 2 * 628 = 1256. Only as many bytes as the field
// holds are overwritten and the file keeps its length; the field must bring its own NUL, or the
// rest of the old name stays attached to it.
std::string with_name(std::string file, int entry, const std::string& name_field) {
    file.replace(static_cast<std::size_t>(entry) * kit::kRecordSize, name_field.size(), name_field);
    return file;
}

// Empty diagnostics mark a file that check must accept with status 0; any text at all means status
// 1.
struct CheckCase {
    const char* name;
    std::string file;
    std::string diagnostics;  // every line, each after "termcat: SCRNDEF.DAT: "
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

// Every line, the last one too, must end in a newline: without one, find gives npos, and npos + 1
// wraps to 0, which would start the loop over. Empty input gives empty output, which is what a
// clean file expects.
std::string prefixed(const std::string& lines) {
    std::string out;
    std::size_t start = 0;
    while (start < lines.size()) {
        const std::size_t end = lines.find('\n', start);
        out += "termcat: SCRNDEF.DAT: " + lines.substr(start, end - start + 1);
        start = end + 1;
    }
    return out;
}

class Check : public ::testing::TestWithParam<CheckCase> {};

// The command runs inside the temporary directory with a bare file name, so the messages carry
// "SCRNDEF.DAT" and no path. Findings belong on standard error, and standard output stays empty
// even for a faulty catalog.
TEST_P(Check, ReportsEveryFaultAndFailsOnAny) {
    const CheckCase& c = GetParam();
    TempDir dir;
    write_file(dir.file("SCRNDEF.DAT"), c.file);
    const ToolRun run = run_termcat({"check", "SCRNDEF.DAT"}, "", dir.path());
    EXPECT_EQ(run.status, c.diagnostics.empty() ? 0 : 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, prefixed(c.diagnostics));
    // check only reads: the file must be the same byte for byte afterwards, damaged or not.
    EXPECT_EQ(read_file(dir.file("SCRNDEF.DAT")), c.file);
}

// Four records, a header and three entries, make 4 * 628 = 2512 bytes. The damaged cases cut this
// or add to it, so their byte counts depend on it: with "junk" appended it is 2516.
const std::string kThree = catalog({"Alpha", "Beta", "Gamma"});

INSTANTIATE_TEST_SUITE_P(
    Clean, Check,
    ::testing::Values(
        CheckCase{"SampleCatalog", read_file(SAMPLE_CATALOG_PATH), ""},
        CheckCase{"NoEntries", catalog({}), ""},
        CheckCase{"NameOfTwentyTwoCharacters", catalog({"Twenty-two characters!"}), ""},
        // Entries past the count are never listed, so their names do not count.
        CheckCase{"UnlistedEntriesAreNotLookedAt", catalog_with_count(1, {"Alpha", "", "Alpha"}), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Faults of the whole file come first, then those of the entries in order, with a control byte
// reported before a duplicate. Cutting at 3 * 628 + 100 = 1984 leaves the header, two entries and
// 100 bytes, hence two lines: one for the size, one for the count of 3. Offsets in a name count
// from 0, and a duplicate is reported against the first entry with that name, so the fourth
// "Alpha" points to entry 1, not 3. Explicit string lengths keep the NULs inside the fields.
INSTANTIATE_TEST_SUITE_P(
    Damaged, Check,
    ::testing::Values(
        CheckCase{"EmptyFile", "", "empty file: no header record\n"},
        CheckCase{"CutHeader", kThree.substr(0, 300), "300 bytes: the header record is cut short\n"},
        CheckCase{"CutLastEntry", kThree.substr(0, 3 * 628 + 100),
                  "1984 bytes is not a whole number of 628-byte records (100 bytes left over)\n"
                  "the entry count is 3 but the file holds 2 entries: reading entry 3 fails\n"},
        CheckCase{"BytesAfterTheLastEntry", kThree + "junk",
                  "2516 bytes is not a whole number of 628-byte records (4 bytes left over)\n"},
        CheckCase{"CountAboveTheEntries", catalog_with_count(5, {"Alpha", "Beta", "Gamma"}),
                  "the entry count is 5 but the file holds 3 entries: reading entry 4 fails\n"},
        CheckCase{"NegativeCount", catalog_with_count(0x80, {"Alpha"}),
                  "the entry count byte 0x80 reads as -128: no terminal is listed\n"},
        CheckCase{"EmptyName", with_name(kThree, 2, std::string(1, '\0')), "entry 2: empty name\n"},
        CheckCase{"ControlByteInName", with_name(kThree, 1, std::string("Al\x1bpha\0", 8)),
                  "entry 1: name \"Al\\x1bpha\" holds the control byte 0x1b at offset 2\n"},
        CheckCase{"DeleteInName", with_name(kThree, 3, std::string("Gamm\x7f\0", 6)),
                  "entry 3: name \"Gamm\\x7f\" holds the control byte 0x7f at offset 4\n"},
        CheckCase{"DuplicateName", catalog({"Alpha", "Beta", "Alpha", "Alpha"}),
                  "entry 3: name \"Alpha\" is also the name of entry 1\n"
                  "entry 4: name \"Alpha\" is also the name of entry 1\n"},
        // Bytes after a name's NUL are not part of it.
        CheckCase{"DuplicateUpToTheNul", with_name(catalog({"Alpha", "Beta"}), 2, std::string("Alpha\0xyz", 9)),
                  "entry 2: name \"Alpha\" is also the name of entry 1\n"},
        CheckCase{"SeveralFaults", catalog_with_count(4, {"A\tB", "", "A\tB"}),
                  "the entry count is 4 but the file holds 3 entries: reading entry 4 fails\n"
                  "entry 1: name \"A\\x09B\" holds the control byte 0x09 at offset 1\n"
                  "entry 2: empty name\n"
                  "entry 3: name \"A\\x09B\" holds the control byte 0x09 at offset 1\n"
                  "entry 3: name \"A\\x09B\" is also the name of entry 1\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The message carries the name as it is on disk, in lower case, and not the default upper-case
// one. It also covers the singular "1 entry".
TEST(Check, WithoutAFileNameFindsTheCatalogInAnyCase) {
    TempDir dir;
    write_file(dir.file("scrndef.dat"), catalog_with_count(2, {"Alpha"}));
    const ToolRun run = run_termcat({"check"}, "", dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "termcat: scrndef.dat: the entry count is 2 but the file holds 1 entry: reading entry 2 fails\n");
}

// When no spelling is found, the message falls back to the upper-case name.
TEST(Check, OfAMissingFileFails) {
    TempDir dir;
    const ToolRun run = run_termcat({"check"}, "", dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "termcat: SCRNDEF.DAT: No such file or directory\n");
}

// Unlike the diagnostics of CheckCase, err is the complete text, with the "termcat: " prefix.
struct ListCase {
    const char* name;
    std::string file;
    int status;
    std::string out;
    std::string err;
};
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class List : public ::testing::TestWithParam<ListCase> {};

// Output and failure can go together: a count of 3 over two entries lists both and then fails with
// status 1. A file refused as no catalog prints nothing on standard output.
TEST_P(List, ShowsWhatTermsetLists) {
    const ListCase& c = GetParam();
    TempDir dir;
    write_file(dir.file("SCRNDEF.DAT"), c.file);
    const ToolRun run = run_termcat({"list", "SCRNDEF.DAT"}, "", dir.path());
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
}

// A blank version shows as 01.00, and a long one keeps its first six characters. A count byte of
// 0xff reads as -1, so nothing is listed, yet the status is 0, where check fails on a negative
// count. In names, control bytes and 0x9b become hex and a backslash is doubled, so the two cannot
// be confused. The refused size is 2 * 628 + 4 = 1260.
INSTANTIATE_TEST_SUITE_P(
    Catalogs, List,
    ::testing::Values(
        ListCase{"Entries", catalog({"IBM Pc", "Televideo 925", "Twenty-two characters!"}, "02.10"), 0,
                 "version 02.10\n  1  IBM Pc\n  2  Televideo 925\n  3  Twenty-two characters!\n", ""},
        ListCase{"BlankVersionShowsTheDefault", catalog({"A"}, "   "), 0, "version 01.00\n  1  A\n", ""},
        ListCase{"LongVersionIsCut", catalog({}, "1234567890"), 0, "version 123456\n", ""},
        ListCase{"NegativeCountListsNothing", catalog_with_count(0xff, {"A"}), 0, "version 01.00\n", ""},
        ListCase{"UnsafeBytesAreShownAsHex", catalog({"\x1b[2J\\\x9b"}), 0,
                 "version 01.00\n  1  \\x1b[2J\\\\\\x9b\n", ""},
        ListCase{"CountAboveTheEntries", catalog_with_count(3, {"A", "B"}), 1, "version 01.00\n  1  A\n  2  B\n",
                 "termcat: SCRNDEF.DAT: entry 3 is missing: the entry count is 3 but the file holds 2 whole "
                 "entries\n"},
        ListCase{"NoHeader", "short", 1, "", "termcat: SCRNDEF.DAT: 5 bytes: no whole header record\n"},
        // Bytes that are no catalog are refused, as check refuses them.
        ListCase{"NotWholeRecords", catalog({"A"}) + "junk", 1, "",
                 "termcat: SCRNDEF.DAT: 1260 bytes is not a whole number of 628-byte records: not a terminal "
                 "catalog\n"},
        ListCase{"VersionOfNoCatalog", catalog({"A"}, "P\x8d+="), 1, "",
                 "termcat: SCRNDEF.DAT: the version field holds the byte 0x8d: not a terminal catalog\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
