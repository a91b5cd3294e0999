// Start-up: the console's current terminal read from CONFIGUR.DAT, and the
// creation of a missing CONFIGUR.DAT with the default terminal.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit_files.h"
#include "kit_run.h"
#include "kit_screen.h"

namespace kit {
namespace {

// Checks what the program finds or makes at start-up by running it on prepared data files and
// comparing its screens and the files afterwards, byte for byte. The first group varies the start
// of console record 1 and reads the result off the status line. The creation tests leave
// CONFIGUR.DAT out, so that the run has to build it from the catalog and the build's default name.
// The last two carry on into a selection, to show that it reaches the file just made, or the
// existing file when its name is in small letters.
const std::string kVersion = "01.00";

// record_start may hold zero bytes and be as long as a whole record; shown is the name the status
// line must give for it.
struct ConsoleRecordCase {
    const char* name;
    std::string record_start;   // the first bytes of console record 1
    std::string shown;
};
void PrintTo(const ConsoleRecordCase& c, std::ostream* os) { *os << c.name; }

class CurrentTerminal : public ::testing::TestWithParam<ConsoleRecordCase> {};

TEST_P(CurrentTerminal, IsTakenFromTheFirstConsoleRecord) {
    const ConsoleRecordCase& c = GetParam();
    std::string console = definition("", 5);
    // Overwrites as many bytes as it inserts, so the record keeps its length and the bytes after
    // record_start stay those of the definition.
    console.replace(0, c.record_start.size(), c.record_start);
    // Only record 1 is this console's; the others say something else.
    std::string file = configuration(definition("Other Console", 6));
    // Record 0 is the header, so console record 1 starts one record length into the file. If the
    // program read a different console's record, the status line would say "Other Console".
    file.replace(kRecordSize, kRecordSize, console);
    Kit kit;
    kit.put("CONFIGUR.DAT", file);
    const RunResult result = kit.run(Build::multiuser, "Q\r");
    EXPECT_TRUE(same_bytes(screen_without_catalog(c.shown) + "Q\r", result.output));
    // Quitting straight away must not write the file, even when the name in it is unusable.
    EXPECT_TRUE(same_bytes(file, kit.get("CONFIGUR.DAT")));
}

// The first byte decides: 0x20 (blank) to 0x7e (tilde) begins a name, while zero, 0x1f, 0x7f and
// everything from 0x80 up give UNDEFINED. A name ends at its first zero byte or after 22
// characters, so "junk" is dropped and the 26 letters stop at V. The explicit lengths, such as 12
// for "Wyse 50", the zero and "junk", are needed because a string made from a plain literal would
// end at the zero.
INSTANTIATE_TEST_SUITE_P(
    Records, CurrentTerminal,
    ::testing::Values(
        ConsoleRecordCase{"AllZero", std::string(kRecordSize, '\0'), "UNDEFINED"},
        ConsoleRecordCase{"ControlCharacterFirst", "\x1fWyse 50", "UNDEFINED"},
        ConsoleRecordCase{"DeleteFirst", "\x7fWyse 50", "UNDEFINED"},
        ConsoleRecordCase{"HighByteFirst", "\x80Wyse 50", "UNDEFINED"},
        ConsoleRecordCase{"HighestByteFirst", "\xffWyse 50", "UNDEFINED"},
        ConsoleRecordCase{"Named", std::string("Wyse 50\0junk", 12), "Wyse 50"},
        ConsoleRecordCase{"LeadingSpace", std::string(" Wyse\0", 6), " Wyse"},
        ConsoleRecordCase{"TildeFirst", std::string("~Tilde\0", 7), "~Tilde"},
        ConsoleRecordCase{"FullLengthName", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRSTUV"}),
    [](const auto& info) { return std::string(info.param.name); });

struct DefaultCase {
    const char* name;
    Build build;
    std::vector<std::string> names;
    int expected_entry;   // 0: no entry matches, the console records are zero
};
void PrintTo(const DefaultCase& c, std::ostream* os) { *os << c.name; }

class Creation : public ::testing::TestWithParam<DefaultCase> {};

// A missing CONFIGUR.DAT is made with 65 records: header 32, the first entry
// whose name starts with the build's default name in records 1-32 (whole,
// data included), zeros in 33-64.
TEST_P(Creation, WritesTheDefaultTerminalIntoEveryConsoleRecord) {
    const DefaultCase& c = GetParam();
    const std::string catalog_file = catalog(c.names);
    Kit kit;
    kit.put("SCRNDEF.DAT", catalog_file);
    const RunResult result = kit.run(c.build, "Q\r");

    // The entry number serves directly as the record number, as record 0 of the catalog is its
    // header, but needs 1 taken off for the names. Zero means no match: zero records in the file
    // and UNDEFINED on the screen.
    const std::string console = c.expected_entry ? record(catalog_file, c.expected_entry) : zero_record();
    const std::string current = c.expected_entry ? c.names[c.expected_entry - 1] : "UNDEFINED";
    const long count = static_cast<long>(c.names.size());
    // The page runs to the last name without a limit, so the catalogs of these cases have to fit
    // on one screen of 47 entries.
    EXPECT_TRUE(same_bytes(prelude(c.build) + screen(&kVersion, page(c.names, 1, count), current) + "Q\r",
                           result.output));
    EXPECT_EQ(result.exit_status, 0);
    ASSERT_TRUE(kit.has("CONFIGUR.DAT"));
    const std::string file = kit.get("CONFIGUR.DAT");
    // Written as a plain number so that the length is pinned apart from the helpers: 65 records of
    // 628 bytes are 40820.
    EXPECT_EQ(file.size(), 40820u);
    EXPECT_TRUE(same_bytes(configuration(console), file));
}

// In the first case entry 1 differs in case and entry 7 comes too late, so entry 3 is taken. Each
// list also holds what would mislead: the other build's default, a longer name that still matches,
// or "Televideo 92", which has only 12 of the 13 characters of "Televideo 925".
INSTANTIATE_TEST_SUITE_P(
    Catalogs, Creation,
    ::testing::Values(
        DefaultCase{"PcFirstMatchWins", Build::pc,
                    {"IBM PC", "Wyse 50", "IBM Pc", "Televideo 925", "VT100", "ADDS", "IBM Pc"}, 3},
        DefaultCase{"PcNameMayGoOn", Build::pc, {"Wyse 50", "IBM Pc/XT Color"}, 2},
        DefaultCase{"PcCaseMatters", Build::pc, {"IBM PC", "ibm pc", "Televideo 925"}, 0},
        DefaultCase{"PcEmptyCatalog", Build::pc, {}, 0},
        DefaultCase{"MultiuserTakesTelevideo", Build::multiuser,
                    {"IBM Pc", "Televideo 925", "Televideo 925"}, 2},
        DefaultCase{"MultiuserNameMayGoOn", Build::multiuser, {"Televideo 925E"}, 1},
        DefaultCase{"MultiuserNeedsAllThirteen", Build::multiuser, {"Televideo 92", "IBM Pc"}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CreationWithoutCatalog, LeavesEveryConsoleUndefined) {
    for (Build build : {Build::pc, Build::multiuser}) {
        SCOPED_TRACE(build_name(build));
        Kit kit;
        const RunResult result = kit.run(build, "Q\r");
        EXPECT_TRUE(same_bytes(prelude(build) + screen_without_catalog("UNDEFINED") + "Q\r",
                               result.output));
        EXPECT_EQ(result.exit_status, 0);
        // Built by hand and not with configuration(), so a mistake in that helper cannot hide one
        // in the program. Only the first header byte, 32, is not zero.
        std::string expected(40820, '\0');
        expected[0] = 32;
        EXPECT_TRUE(same_bytes(expected, kit.get("CONFIGUR.DAT")));
        // Looking for the missing catalog must not create an empty one.
        EXPECT_FALSE(kit.has("SCRNDEF.DAT"));
    }
}

// The created file is complete before the first answer: a selection made
// straight away lands in it as in any other.
TEST(CreationThenSelection, SelectionLandsInTheNewFile) {
    const std::vector<std::string> names = {"Wyse 50", "IBM Pc"};
    const std::string catalog_file = catalog(names);
    Kit kit;
    kit.put("SCRNDEF.DAT", catalog_file);
    const RunResult result = kit.run(Build::pc, "1\rQ\r");
    // The first screen already names IBM Pc, entry 2, because creation put the PC build's default
    // into the records. Choosing 1 then replaces it with Wyse 50.
    EXPECT_TRUE(same_bytes(quiet_check() + screen(&kVersion, page(names, 1, 2), "IBM Pc") + "1\r" +
                               screen(&kVersion, page(names, 1, 2), "Wyse 50") + "Q\r",
                           result.output));
    EXPECT_TRUE(same_bytes(configuration(record(catalog_file, 1)), kit.get("CONFIGUR.DAT")));
}

// Kit files copied from a DOS disk often arrive with small letters; DOS
// names are found whatever their case, and no second file is made.
TEST(KitFilesInSmallLetters, AreUsedInPlace) {
    const std::vector<std::string> names = {"Wyse 50", "IBM Pc"};
    const std::string catalog_file = catalog(names);
    Kit kit;
    // The capital names have to go first; otherwise both spellings would lie side by side and the
    // run could use the wrong one.
    kit.remove_root("ANSI.SYS");
    kit.remove_root("CONFIG.SYS");
    kit.put_root("ansi.sys", "driver");
    kit.put_root("config.sys", "files=10\r\n");
    kit.put("scrndef.dat", catalog_file);
    kit.put("configur.dat", configuration(zero_record()));
    // The b is used up before the first screen, after the report that config.sys was extended; the
    // answer expected at that screen is 1 alone.
    const RunResult result = kit.run(Build::pc, "b1\rQ\r");

    EXPECT_TRUE(same_bytes(checking_ansi(true) + config_sys_extended() +
                               screen(&kVersion, page(names, 1, 2), "UNDEFINED") + "1\r" +
                               screen(&kVersion, page(names, 1, 2), "Wyse 50") + "Q\r",
                           result.output));
    // This run changes config.sys and ends with 1, where the creation tests above expect 0.
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_TRUE(same_bytes(configuration(record(catalog_file, 1)), kit.get("configur.dat")));
    EXPECT_EQ(kit.get("scrndef.dat"), catalog_file);
    // The old line stays as it was, files=10 included; the two new lines and a closing Control-Z
    // come after it.
    EXPECT_EQ(kit.get_root("config.sys"), std::string("files=10\r\nDEVICE=ANSI.SYS\r\nFILES=25\r\n\x1a"));
    // The capital names must be absent, which shows that the files in small letters were changed
    // and not copied. CONFIG.OLD is new in this run, so it does get capitals.
    EXPECT_FALSE(kit.has("CONFIGUR.DAT"));
    EXPECT_FALSE(kit.has_root("CONFIG.SYS"));
    EXPECT_TRUE(kit.has_root("CONFIG.OLD"));
}

}  // namespace
}  // namespace kit
