// build refuses bad text with one diagnostic naming the file and line, and
// writes nothing: no catalog, no temporary file, an old catalog untouched.
#include <filesystem>
#include <ostream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "harness/process_runner.h"
#include "tool_run.h"

namespace {

// Lists the names directly in directory. The set sorts them, so a test can compare the whole
// listing in whatever order the system returns it, and a leftover temporary file shows up as an
// extra name.
std::set<std::string> files_in(const std::string& directory) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

std::string entries(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += "entry \"T" + std::to_string(i) + "\"\n";
    return text;
}

// One text to refuse. The diagnostic begins with the line number, since the test puts the tool and
// file name before it and a line feed after it.
struct TextErrorCase {
    const char* name;
    std::string text;
    std::string diagnostic;  // after "termcat: in.txt:"
};
void PrintTo(const TextErrorCase& c, std::ostream* os) { *os << c.name; }

class BadText : public ::testing::TestWithParam<TextErrorCase> {};

TEST_P(BadText, IsRefusedWithFileAndLineAndNothingWritten) {
    const TextErrorCase& c = GetParam();
    TempDir dir;
    write_file(dir.file("in.txt"), c.text);
    // The run starts inside the scratch directory so that the input can be given as plain in.txt,
    // the name the diagnostic must repeat.
    const ToolRun run = run_termcat({"build", "in.txt", "-o", "SCRNDEF.DAT"}, "", dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "termcat: in.txt:" + c.diagnostic + "\n");
    EXPECT_EQ(files_in(dir.path()), std::set<std::string>{"in.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    Syntax, BadText,
    ::testing::Values(
        TextErrorCase{"UnknownKeyword", "# catalog\nversion \"1\"\nname \"A\"\n", "3: unknown keyword \"name\""},
        TextErrorCase{"NotHex", "entry \"A\"\n  +22 1b zz\n", "2: \"zz\" is not whole hex bytes"},
        TextErrorCase{"HalfAByte", "entry \"A\"\n  +22 1b5\n", "2: \"1b5\" is not whole hex bytes"},
        TextErrorCase{"OffsetPastTheRecord", "entry \"A\"\n  +628 00\n",
                      "2: \"+628\" is not an offset from +0 to +627"},
        TextErrorCase{"OffsetNotANumber", "entry \"A\"\n  +x 00\n", "2: \"+x\" is not an offset from +0 to +627"},
        TextErrorCase{"BytesRunPastTheRecord", "entry \"A\"\n  +620 0102030405060708 09\n",
                      "2: the bytes run past the end of the 628-byte record"},
        TextErrorCase{"OffsetWithoutBytes", "entry \"A\"\n  +30 # nothing\n", "2: no bytes after the offset"},
        TextErrorCase{"TextAfterTheName", "entry \"A\" 41\n", "1: unexpected text after the entry line"},
        TextErrorCase{"NameTooLong", "entry \"Twenty-three characters\"\n", "1: the name has more than 22 bytes"},
        TextErrorCase{"NulInName", "entry \"A\\x00B\"\n", "1: the name holds a NUL byte"},
        TextErrorCase{"NameWithoutQuotes", "entry A\n", "1: expected a quoted text"},
        TextErrorCase{"UnendedText", "version \"01.00\n", "1: the quoted text does not end on its line"},
        TextErrorCase{"UnknownEscape", "version \"\\e[0m\"\n",
                      "1: a backslash takes \\\\, \\\" or \\x and two hex digits"},
        TextErrorCase{"VersionTooLong", "version \"" + std::string(604, 'v') + "\"\n",
                      "1: the version text has more than 603 bytes"},
        TextErrorCase{"SecondVersion", "version \"1\"\nversion \"2\"\n", "2: a second version line"},
        TextErrorCase{"VersionAfterAnEntry", "entry \"A\"\nversion \"1\"\n",
                      "2: version belongs before the first entry"},
        TextErrorCase{"CountAfterAnEntry", "entry \"A\"\ncount 1\n", "2: count belongs before the first entry"},
        TextErrorCase{"CountOutOfRange", "count 128\n", "1: count takes a number from -128 to 127"},
        TextErrorCase{"CountAboveTheEntries", "count 3\n" + entries(2),
                      "1: count 3 is more than the 2 entries given"},
        TextErrorCase{"TooManyEntries", entries(128),
                      "128: more than 127 entries: the entry count byte holds at most 127"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Overlaps, BadText,
    ::testing::Values(
        TextErrorCase{"BytesOverTheName", "entry \"ABC\"\n  +2 41\n", "2: offset 2 is already given by the name"},
        TextErrorCase{"BytesOverTheNameEnd", "entry \"ABC\"\n  +3 41\n", "2: offset 3 is already given by the name"},
        TextErrorCase{"BytesOverTheCount", "+0 05\n", "1: offset 0 is already given by the entry count (a count line gives it)"},
        TextErrorCase{"BytesOverTheVersion", "version \"01.00\"\n+28 41\n",
                      "2: offset 28 is already given by the version text"},
        TextErrorCase{"BytesGivenTwice", "entry \"A\"\n  +22 01 02 03\n  +24 09\n",
                      "3: offset 24 is already given by an earlier line"}),
    [](const auto& info) { return std::string(info.param.name); });

// What check finds, build refuses too; each fault on the line of its entry.
INSTANTIATE_TEST_SUITE_P(
    Faults, BadText,
    ::testing::Values(
        TextErrorCase{"EmptyName", "version \"1\"\nentry \"A\"\nentry \"\"\n", "3: empty name"},
        TextErrorCase{"ControlByteInName", "entry \"A\\x1b[m\"\n",
                      "1: name \"A\\x1b[m\" holds the control byte 0x1b at offset 1"},
        TextErrorCase{"DuplicateName", "entry \"A\"\nentry \"B\"\nentry \"A\"\n",
                      "3: name \"A\" is also the name of entry 1"},
        TextErrorCase{"NegativeCount", "count -1\nentry \"A\"\n",
                      "1: the entry count byte 0xff reads as -1: no terminal is listed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BadText, LeavesAnOldCatalogAsItWas) {
    TempDir dir;
    write_file(dir.file("in.txt"), "entry \"A\"\n  +22 zz\n");
    write_file(dir.file("SCRNDEF.DAT"), "the old catalog");
    const ToolRun run = run_termcat({"build", "in.txt", "-o", "SCRNDEF.DAT"}, "", dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(read_file(dir.file("SCRNDEF.DAT")), "the old catalog");
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{"SCRNDEF.DAT", "in.txt"}));
}

// With - as the input the text comes from standard input, and the diagnostic says so where the
// file name would stand.
TEST(BadText, FromStandardInputIsNamedSo) {
    TempDir dir;
    const ToolRun run = run_termcat({"build", "-", "-o", "SCRNDEF.DAT"}, "entry \"A\"\nentry \"A\"\n", dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "termcat: standard input:2: name \"A\" is also the name of entry 1\n");
}

TEST(BuildOutput, InAMissingDirectoryFailsWithoutTrace) {
    TempDir dir;
    write_file(dir.file("in.txt"), "entry \"A\"\n");
    const ToolRun run = run_termcat({"build", "in.txt", "-o", "no/such/SCRNDEF.DAT"}, "", dir.path());
    EXPECT_EQ(run.status, 1);
    // rfind from position 0 can match only at the start, so this checks the prefix and leaves open
    // whatever reason follows it.
    EXPECT_EQ(run.err.rfind("termcat: no/such/SCRNDEF.DAT: cannot create a file beside it: ", 0), 0u) << run.err;
    EXPECT_EQ(files_in(dir.path()), std::set<std::string>{"in.txt"});
}

// The old file's 5000 bytes outnumber the 1256 of the new one, so overwriting without truncating
// would leave a tail and fail the comparison.
TEST(BuildOutput, ReplacesAnOldCatalogWhole) {
    TempDir dir;
    write_file(dir.file("in.txt"), "entry \"A\"\n");
    write_file(dir.file("SCRNDEF.DAT"), std::string(5000, 'x'));
    const ToolRun run = run_termcat({"build", "in.txt", "-o", "SCRNDEF.DAT"}, "", dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    // Two records of 628 bytes: the first byte of the header is the entry count 1, the name starts
    // the second record, and every other byte is zero.
    std::string expected(2 * 628, '\0');
    expected[0] = 1;
    expected[628] = 'A';
    EXPECT_TRUE(same_bytes(expected, read_file(dir.file("SCRNDEF.DAT"))));
    EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{"SCRNDEF.DAT", "in.txt"}));
}

}  // namespace
