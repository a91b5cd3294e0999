// Overlong input and failures part way through that must neither overrun a
// field nor leave broken files behind: a catalog version longer than its
// field, a full disk while CONFIGUR.DAT is made, and a failed addition to
// \CONFIG.SYS, which must not pass for success.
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

// The version field holds 6 characters; a longer text in the header, even
// one with no NUL anywhere after offset 25, shows its first 6.
TEST(LongCatalogVersion, ShowsItsFirstSixCharacters) {
    const std::vector<std::string> names = {"Alpha"};
    const std::string thirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";
    const std::string shown = "ABCDEF";
    for (const std::string& field : {thirty, std::string(kRecordSize - 25, 'V')}) {
        SCOPED_TRACE(field.size());
        Kit kit;
        kit.put("SCRNDEF.DAT", catalog(names, field));
        kit.put("CONFIGUR.DAT", configuration(zero_record()));
        const RunResult result = kit.run(Build::multiuser, "R\rQ\r");
        const std::string expected_shown = field == thirty ? shown : std::string(6, 'V');
        const std::string one = screen(&expected_shown, page(names, 1, 1), "UNDEFINED");
        EXPECT_TRUE(same_bytes(one + "R\r" + one + "Q\r", result.output));
        EXPECT_EQ(result.exit_status, 0);
    }
}

const std::vector<std::string> kDefaults = {"Wyse 50", "IBM Pc", "Televideo 925"};

int default_entry(Build build) { return build == Build::pc ? 2 : 3; }

class FullDiskCreation : public ::testing::TestWithParam<long> {};

// The disk fills up while CONFIGUR.DAT is being written: the report names
// CONFIGUR.DAT, no partial file stays, and the next run makes it whole.
TEST_P(FullDiskCreation, LeavesNoPartialFileAndTheNextRunCreatesIt) {
    const long limit = GetParam();
    const std::string catalog_file = catalog(kDefaults);
    for (Build build : {Build::pc, Build::multiuser}) {
        SCOPED_TRACE(build_name(build));
        Kit kit;
        kit.put("SCRNDEF.DAT", catalog_file);
        RunTweaks tweaks;
        tweaks.file_size_limit = limit;
        const RunResult failed = kit.run(build, "kQ\r", tweaks);
        EXPECT_TRUE(same_bytes(prelude(build) + fio_error(5, "CONFIGUR.DAT"), failed.output));
        EXPECT_EQ(failed.exit_status, 2);
        EXPECT_FALSE(kit.has("CONFIGUR.DAT")) << "an incomplete CONFIGUR.DAT was left";

        const RunResult next = kit.run(build, "Q\r");
        const std::string name = kDefaults[default_entry(build) - 1];
        EXPECT_TRUE(same_bytes(prelude(build) + screen(&kVersion, page(kDefaults, 1, 3), name) + "Q\r",
                               next.output));
        EXPECT_EQ(next.exit_status, 0);
        EXPECT_TRUE(same_bytes(configuration(record(catalog_file, default_entry(build))),
                               kit.get("CONFIGUR.DAT")));
    }
}

// In the header, in the console records, and at the very last byte.
INSTANTIATE_TEST_SUITE_P(Limits, FullDiskCreation, ::testing::Values(100L, 5000L, 40819L),
                         [](const auto& info) { return "FileLimit" + std::to_string(info.param) + "Bytes"; });

// A catalog read that fails after the header was written is a failed
// creation as well; a failure after a complete creation keeps the file.
TEST(FailedCatalogReadDuringCreation, RemovesTheNewFile) {
    for (Build build : {Build::pc, Build::multiuser}) {
        SCOPED_TRACE(build_name(build));
        Kit kit;
        kit.put("SCRNDEF.DAT", catalog_with_count(4, {"Wyse 50", "ADDS"}));
        const RunResult result = kit.run(build, "kQ\r");
        EXPECT_TRUE(same_bytes(prelude(build) + fio_error(5, "SCRNDEF.DAT"), result.output));
        EXPECT_EQ(result.exit_status, 2);
        EXPECT_FALSE(kit.has("CONFIGUR.DAT"));
    }
}

TEST(FailedCatalogReadAfterCreation, KeepsTheCompleteFile) {
    const std::string catalog_file = catalog_with_count(4, {"IBM Pc", "Televideo 925"});
    for (Build build : {Build::pc, Build::multiuser}) {
        SCOPED_TRACE(build_name(build));
        Kit kit;
        kit.put("SCRNDEF.DAT", catalog_file);
        const RunResult result = kit.run(build, "kQ\r");
        EXPECT_EQ(result.exit_status, 2);
        EXPECT_TRUE(same_bytes(prelude(build) + catalog_top(kVersion) + fio_error(5, "SCRNDEF.DAT"),
                               result.output));
        const int entry = build == Build::pc ? 1 : 2;
        EXPECT_TRUE(same_bytes(configuration(record(catalog_file, entry)), kit.get("CONFIGUR.DAT")));
    }
}

struct AppendCase {
    const char* name;
    bool ansi_present;
    std::string config_sys;
};
void PrintTo(const AppendCase& c, std::ostream* os) { *os << c.name; }

class FailedAppend : public ::testing::TestWithParam<AppendCase> {};

// The backup fits under the file-size limit and the addition does not: the
// report names \CONFIG.SYS, the backup is complete, \CONFIG.SYS is as
// before, the run ends with 2.
TEST_P(FailedAppend, IsReportedOnConfigSys) {
    const AppendCase& c = GetParam();
    Kit kit;
    if (!c.ansi_present) kit.remove_root("ANSI.SYS");
    kit.put_root("CONFIG.SYS", c.config_sys);
    RunTweaks tweaks;
    tweaks.file_size_limit = static_cast<long>(c.config_sys.size()) + 1;
    const RunResult result = kit.run(Build::pc, "abQ\r", tweaks);

    const std::string expected = checking_ansi(c.ansi_present) +
                                 "\\CONFIG.SYS found. Checking for completeness\r\n" +
                                 "\\CONFIG.SYS is missing information. Adding.\r\n" +
                                 fio_error(5, "\\CONFIG.SYS");
    EXPECT_TRUE(same_bytes(expected, result.output));
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_TRUE(same_bytes(c.config_sys + "\x1a", kit.get_root("CONFIG.OLD")));
    // What went in of the addition is undone.
    EXPECT_TRUE(same_bytes(c.config_sys, kit.get_root("CONFIG.SYS")));
    EXPECT_FALSE(kit.has("CONFIGUR.DAT"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, FailedAppend,
    ::testing::Values(AppendCase{"FullText", true, "BUFFERS=10\r\nFILES=10\r\n"},
                      AppendCase{"FilesLineOnly", false, "BUFFERS=10\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kit
