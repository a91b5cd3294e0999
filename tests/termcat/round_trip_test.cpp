// dump followed by build gives back the catalog byte for byte, the bytes
// termset never reads included; and a text builds the bytes it describes.
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_termset/kit_files.h"
#include "harness/process_runner.h"
#include "tool_run.h"

namespace {

// Names that fill the 22-byte field, so no NUL ends them.
std::vector<std::string> full_length_names(int n) {
    // "Generated Terminal " has 19 characters and %03d adds three, which makes exactly 22 for
    // numbers up to 999.
    std::vector<std::string> names;
    for (int i = 1; i <= n; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Generated Terminal %03d", i);
        names.push_back(name);
    }
    return names;
}

struct RoundTripCase {
    const char* name;
    // A function and not a string, so the catalog is built or read only when its test runs.
    std::function<std::string()> catalog;
};
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class DumpThenBuild : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(DumpThenBuild, GivesBackTheSameBytes) {
    const std::string original = GetParam().catalog();
    // Guards the premise of the case: only whole records are under test here.
    ASSERT_EQ(original.size() % kit::kRecordSize, 0u);
    TempDir dir;
    write_file(dir.file("SCRNDEF.DAT"), original);

    const ToolRun dump = run_termcat({"dump", dir.file("SCRNDEF.DAT")});
    ASSERT_EQ(dump.status, 0) << dump.err;
    const ToolRun build = run_termcat({"build", "-", "-o", dir.file("BUILT.DAT")}, dump.out);
    ASSERT_EQ(build.status, 0) << build.err;
    // Joining the two streams checks in one step that both are empty; the catalog goes to the -o
    // file alone.
    EXPECT_EQ(build.out + build.err, "");
    EXPECT_TRUE(same_bytes(original, read_file(dir.file("BUILT.DAT"))));
}

// 127 is the highest count a signed byte can hold. The version field starts at offset 25, so 628 -
// 25 = 603 characters fill it to the end of the header. Entries beyond the count must come back
// too: five records under a count of 2, and one all-zero entry under a count of 0.
INSTANTIATE_TEST_SUITE_P(
    Catalogs, DumpThenBuild,
    ::testing::Values(
        RoundTripCase{"SampleCatalog", [] { return read_file(SAMPLE_CATALOG_PATH); }},
        // kit::catalog fills the bytes termset does not read (the header's
        // unused bytes, the rest of the version field and of a short name).
        RoundTripCase{"NoEntries", [] { return kit::catalog({}); }},
        RoundTripCase{"OneEntry", [] { return kit::catalog(full_length_names(1)); }},
        RoundTripCase{"OnePage", [] { return kit::catalog(full_length_names(47)); }},
        RoundTripCase{"FullCatalog", [] { return kit::catalog(full_length_names(127)); }},
        RoundTripCase{"ShortNamesWithBytesAfterTheNul", [] { return kit::catalog(kit::numbered_names(9)); }},
        RoundTripCase{"EntriesPastTheCount",
                      [] { return kit::catalog_with_count(2, kit::numbered_names(5)); }},
        RoundTripCase{"VersionFillsItsField",
                      [] { return kit::catalog({"Alpha"}, std::string(603, 'V')); }},
        RoundTripCase{"AllZeroHeaderAndEntry", [] { return std::string(2 * kit::kRecordSize, '\0'); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BuildFromText, GivesTheBytesTheTextDescribes) {
    // Offsets after + are decimal and count from the start of the current record: the header until
    // the first entry line, then that entry. The text also mixes in a CRLF line end, a blank line,
    // comments after values, and a # inside quotes that belongs to the name.
    const std::string text =
        "# a hand-written catalog\n"
        "count 1   # the second entry is not listed\n"
        "version \"v\\x01\\\"\\\\\"\n"
        "  +1 aa\r\n"
        "\n"
        "entry \"First\"\n"
        "  +22 1b5b 4b     # pairs run together or apart\n"
        "  +627 ff\n"
        "entry \"Second #2\"\n";
    // Starts out as zeros because bytes the text does not mention must be zero. The count stays 1
    // although two entries follow.
    std::string expected(3 * kit::kRecordSize, '\0');
    expected[0] = 1;
    expected[1] = '\xaa';
    expected.replace(25, 4, "v\x01\"\\");
    expected.replace(628, 5, "First");
    // Offset 22 within entry 1 is 628 + 22 = 650 in the file; the bytes 1b 5b 4b are ESC, [ and K.
    expected.replace(628 + 22, 3, "\x1b[K");
    // Offset 627 is the last byte of the record, so an error of one would land in the next entry.
    expected[628 + 627] = '\xff';
    expected.replace(2 * 628, 9, "Second #2");

    TempDir dir;
    write_file(dir.file("catalog.txt"), text);
    const ToolRun build = run_termcat({"build", dir.file("catalog.txt"), "--output=" + dir.file("OUT.DAT")});
    ASSERT_EQ(build.status, 0) << build.err;
    EXPECT_TRUE(same_bytes(expected, read_file(dir.file("OUT.DAT"))));
}

}  // namespace
