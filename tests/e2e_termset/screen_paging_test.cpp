// The catalog screen: pages of 47 entries in rows of three, the custom slot
// after the last entry, Roll with wrap-around, and the catalog version line.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit_files.h"
#include "kit_run.h"
#include "kit_screen.h"

namespace kit {
namespace {

const std::string kVersion = "01.00";
const Build kBothBuilds[] = {Build::pc, Build::multiuser};

// The number of screens also sets the keys: {1, 48, 1} means two rolls and then Q.
struct PagingCase {
    const char* name;
    int entries;
    std::vector<long> first_of_each_screen;   // one screen per R, then Q
};
void PrintTo(const PagingCase& c, std::ostream* os) { *os << c.name; }

class Paging : public ::testing::TestWithParam<PagingCase> {};

// Each build gets a fresh kit and has to print the same screens, apart from the check that
// prelude() puts in front for the PC build.
TEST_P(Paging, ShowsPagesOfThreeColumnsAndWrapsAround) {
    const PagingCase& c = GetParam();
    const std::vector<std::string> names = numbered_names(c.entries);
    for (Build build : kBothBuilds) {
        SCOPED_TRACE(build_name(build));
        Kit kit;
        kit.put("SCRNDEF.DAT", catalog(names));
        kit.put("CONFIGUR.DAT", configuration(zero_record()));

        // Keys and expected output grow together, since each command is echoed right after the
        // screen it answers. The echo is the typed carriage return with no line feed.
        std::string keys, expected = prelude(build);
        for (std::size_t i = 0; i < c.first_of_each_screen.size(); ++i) {
            const long first = c.first_of_each_screen[i];
            // A page holds 47 entries, so the one from 48 ends at 94 at the latest. With 48
            // entries it ends at 48, and with none the range is 1 to 0, which lists nothing.
            const long last = std::min<long>(first + 46, c.entries);
            expected += screen(&kVersion, page(names, first, last), "UNDEFINED");
            const std::string command = i + 1 < c.first_of_each_screen.size() ? "R\r" : "Q\r";
            keys += command;
            expected += command;
        }
        const RunResult result = kit.run(build, keys);
        EXPECT_TRUE(same_bytes(expected, result.output));
        EXPECT_EQ(result.exit_status, 0);
    }
}

// The sizes sit on the edges of the layout. A catalog of 47 rolls back to 1 without an empty
// second page, while 48 needs a second page for one entry. 127 is the largest count a signed byte
// holds; its third page runs from 95 to 127 before the wrap.
INSTANTIATE_TEST_SUITE_P(
    Catalogs, Paging,
    ::testing::Values(PagingCase{"NoEntries", 0, {1, 1}},
                      PagingCase{"OneEntry", 1, {1, 1}},
                      PagingCase{"OneFullRow", 3, {1}},
                      PagingCase{"FullPage", 47, {1, 1}},
                      PagingCase{"OneOnSecondPage", 48, {1, 48, 1}},
                      PagingCase{"LargestCatalog", 127, {1, 48, 95, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// The exact layout of the small screens, written out, so that the shared
// builder above cannot hide a fault in the row arrangement.
TEST(CatalogScreen, RowsEndWithTheCustomSlotInTheNextFreeColumn) {
    // Four names leave one entry in the second row, so the custom slot has to appear beside it.
    const std::vector<std::string> names = {"Alpha", "Beta", "Gamma", "Delta"};
    Kit kit;
    kit.put("SCRNDEF.DAT", catalog(names));
    kit.put("CONFIGUR.DAT", configuration(zero_record()));
    const RunResult result = kit.run(Build::multiuser, "Q\r");

    const std::string rows =
        "  1-Alpha                   2-Beta                    3-Gamma                 \r\n"
        "  4-Delta                  99-Custom Terminal\r\n";
    const std::string expected =
        title_lines() + "                        *** SCRNDEF.DAT Ver.:01.00: ***\r\n" + rows +
        std::string(80, '-') + "\r\n" +
        "Currently Set Up As:UNDEFINED: For Console Number:0:\r\n\r\n" + "Select- Quit,Roll,#:Q\r";
    EXPECT_TRUE(same_bytes(expected, result.output));
}

TEST(CatalogScreen, ThreeDigitNumbersAndFullLengthNamesFillTheirFields) {
    // Two rolls lead to the page that starts at 95, where two-digit and three-digit numbers meet.
    // Entry 98 is a multiple of 7 and so already has a 22-character name.
    std::vector<std::string> names = numbered_names(101);
    names[98] = "ABCDEFGHIJKLMNOPQRSTUV";   // entry 99, 22 characters, no NUL
    names[99] = "Short";                    // entry 100, junk after its NUL
    Kit kit;
    kit.put("SCRNDEF.DAT", catalog(names));
    kit.put("CONFIGUR.DAT", configuration(zero_record()));
    const RunResult result = kit.run(Build::multiuser, "R\rR\rQ\r");

    // Full fields leave no gap: the V of entry 99 touches the 100 of the next slot. The number 99
    // appears twice, once for a catalog entry and once for the custom choice.
    const std::string third_page_rows =
        " 95-Terminal 95            96-Terminal 96            97-Terminal 97           \r\n"
        " 98-Long Terminal Name 098 99-ABCDEFGHIJKLMNOPQRSTUV100-Short                 \r\n"
        "101-Terminal 101           99-Custom Terminal\r\n";
    // The search runs from the end because the output holds three screens; the last version line
    // is the one above the third page. Adding 5 skips the marker itself, three asterisks and the
    // line break.
    const std::size_t rows_start = result.output.rfind("***\r\n");
    ASSERT_NE(rows_start, std::string::npos);
    EXPECT_TRUE(same_bytes(third_page_rows,
                           result.output.substr(rows_start + 5, third_page_rows.size())));
}

TEST(CatalogScreen, MissingCatalogListsOnlyTheCustomChoiceAndRollChangesNothing) {
    for (Build build : kBothBuilds) {
        SCOPED_TRACE(build_name(build));
        Kit kit;
        kit.put("CONFIGUR.DAT", configuration(zero_record()));
        const std::string shown = screen_without_catalog("UNDEFINED");
        // Both letter cases of the roll command are tried, and each draws the same screen again.
        // run() also checks that no SCRNDEF.DAT was created.
        const RunResult result = kit.run(build, "R\rr\rQ\r");
        EXPECT_TRUE(same_bytes(prelude(build) + shown + "R\r" + shown + "r\r" + shown + "Q\r",
                               result.output));
        EXPECT_EQ(result.exit_status, 0);
    }
}

// A count byte of 0x80 or more reads as a negative count: nothing is listed
// and no choice is accepted, as for a count of 0.
TEST(CatalogScreen, NegativeCountListsNothing) {
    // As signed bytes these are -128 and -1, the two ends of the negative range.
    for (unsigned char count : {0x80, 0xFF}) {
        SCOPED_TRACE(count);
        Kit kit;
        // Three definitions are really in the file, so an empty list can only come from the count.
        kit.put("SCRNDEF.DAT", catalog_with_count(count, numbered_names(3)));
        kit.put("CONFIGUR.DAT", configuration(zero_record()));
        const std::string shown = screen(&kVersion, {}, "UNDEFINED");
        // The x answers the wait after the invalid entry and is not echoed, so it is missing from
        // the expected output.
        const RunResult result = kit.run(Build::multiuser, "R\r1\rxQ\r");
        EXPECT_TRUE(same_bytes(shown + "R\r" + shown + "1\r" + invalid_entry() + shown + "Q\r",
                               result.output));
        // The refused choice must not reach the console records either.
        EXPECT_EQ(kit.get("CONFIGUR.DAT"), configuration(zero_record()));
    }
}

// Any line that begins with R or r rolls, whatever follows.
TEST(CatalogScreen, RollTakesOnlyTheFirstCharacter) {
    const std::vector<std::string> names = numbered_names(50);
    Kit kit;
    kit.put("SCRNDEF.DAT", catalog(names));
    kit.put("CONFIGUR.DAT", configuration(zero_record()));
    // With 50 entries there are two pages, so the second roll wraps to the first. R5 neither
    // selects entry 5 nor jumps ahead: the screen after it still says UNDEFINED.
    const RunResult result = kit.run(Build::multiuser, "roll\rR5\rQ\r");
    const std::string page1 = screen(&kVersion, page(names, 1, 47), "UNDEFINED");
    const std::string page2 = screen(&kVersion, page(names, 48, 50), "UNDEFINED");
    EXPECT_TRUE(same_bytes(page1 + "roll\r" + page2 + "R5\r" + page1 + "Q\r", result.output));
}

// field is what the header stores and shown is what the screen must print; they differ where a
// blank field falls back to a default.
struct VersionCase {
    const char* name;
    std::string field;   // bytes at offset 25 of the header, NUL after
    std::string shown;
};
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

class CatalogVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(CatalogVersion, IsShownInTheVersionLine) {
    const VersionCase& c = GetParam();
    const std::vector<std::string> names = {"Alpha"};
    Kit kit;
    kit.put("SCRNDEF.DAT", catalog(names, c.field));
    kit.put("CONFIGUR.DAT", configuration(zero_record()));
    const RunResult result = kit.run(Build::multiuser, "Q\r");
    // Only the catalog line follows c.shown; the title line above it keeps its own "01.00".
    EXPECT_TRUE(same_bytes(screen(&c.shown, page(names, 1, 1), "UNDEFINED") + "Q\r",
                           result.output));
}

// An empty field or one of spaces alone shows as "01.00", but leading spaces before other text are
// kept and a tab counts as text. Six characters show that the field is not limited to the five of
// "01.00"; its NUL then lies at offset 31.
INSTANTIATE_TEST_SUITE_P(
    Fields, CatalogVersion,
    ::testing::Values(VersionCase{"Plain", "02.13", "02.13"},
                      VersionCase{"Empty", "", "01.00"},
                      VersionCase{"SpacesOnly", "   ", "01.00"},
                      VersionCase{"LeadingSpacesKept", "  2.1", "  2.1"},
                      VersionCase{"TabIsNotBlank", "\t", "\t"},
                      VersionCase{"SixCharacters", "V1.2.3", "V1.2.3"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kit
