// File failures: the FIO error report with its number and file name, one
// key without echo, exit status 2, and the files as the last prompt showed
// them.
#include <functional>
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
const std::vector<std::string> kFive = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon"};
const std::string kFirstRow =
    "  1-Alpha                   2-Beta                    3-Gamma                 \r\n";

struct ErrorCase {
    const char* name;
    Build build;
    std::function<void(Kit&)> arrange;   // on top of a Kit with a complete \CONFIG.SYS
    std::string keys_before;             // answers before the failure
    std::string output_before;           // everything printed before the report
    int fio_error;
    std::string file;
};
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class FioErrorReport : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(FioErrorReport, EndsTheRunWithStatusTwo) {
    const ErrorCase& c = GetParam();
    Kit kit;
    c.arrange(kit);
    const bool had_config = kit.has("CONFIGUR.DAT");
    const std::string config_before = had_config ? kit.get("CONFIGUR.DAT") : "";
    const std::string config_sys_before = kit.has_root("CONFIG.SYS") ? kit.get_root("CONFIG.SYS") : "";

    // The key after the report is not echoed and nothing follows it.
    const RunResult result = kit.run(c.build, c.keys_before + "kQ\r");
    EXPECT_TRUE(same_bytes(c.output_before + fio_error(c.fio_error, c.file), result.output));
    EXPECT_EQ(result.exit_status, 2);
    if (had_config) {
        EXPECT_TRUE(same_bytes(config_before, kit.get("CONFIGUR.DAT")));
    }
    if (!config_sys_before.empty()) {
        EXPECT_TRUE(same_bytes(config_sys_before, kit.get_root("CONFIG.SYS")));
    }
}

void put_catalog_and_config(Kit& kit, const std::string& catalog_file) {
    kit.put("SCRNDEF.DAT", catalog_file);
    kit.put("CONFIGUR.DAT", configuration(zero_record()));
}

void put_config_only(Kit& kit, const std::string& config_file) { kit.put("CONFIGUR.DAT", config_file); }

INSTANTIATE_TEST_SUITE_P(
    Failures, FioErrorReport,
    ::testing::Values(
        // An entry count above the records present fails at the first
        // missing record; a row is printed only once its third slot is in.
        ErrorCase{"CountAboveRecordsAfterFullRow", Build::multiuser,
                  [](Kit& k) { put_catalog_and_config(k, catalog_with_count(5, {"Alpha", "Beta", "Gamma"})); },
                  "", catalog_top(kVersion) + kFirstRow, 5, "SCRNDEF.DAT"},
        ErrorCase{"CountAboveRecordsInsideRow", Build::multiuser,
                  [](Kit& k) { put_catalog_and_config(k, catalog_with_count(5, {"Alpha", "Beta", "Gamma", "Delta"})); },
                  "", catalog_top(kVersion) + kFirstRow, 5, "SCRNDEF.DAT"},
        ErrorCase{"CountAboveRecordsOnSecondPage", Build::pc,
                  [](Kit& k) { put_catalog_and_config(k, catalog_with_count(50, numbered_names(47))); },
                  "R\r",
                  quiet_check() + screen(&kVersion, page(numbered_names(47), 1, 47), "UNDEFINED") +
                      "R\r" + catalog_top(kVersion),
                  5, "SCRNDEF.DAT"},
        ErrorCase{"EmptyCatalog", Build::multiuser,
                  [](Kit& k) { put_catalog_and_config(k, ""); }, "", "", 5, "SCRNDEF.DAT"},
        ErrorCase{"ShortCatalogHeader", Build::pc,
                  [](Kit& k) { put_catalog_and_config(k, catalog(kFive).substr(0, 300)); }, "",
                  quiet_check(), 5, "SCRNDEF.DAT"},
        ErrorCase{"EmptyConfiguration", Build::multiuser,
                  [](Kit& k) { put_config_only(k, ""); }, "", "", 5, "CONFIGUR.DAT"},
        ErrorCase{"ConfigurationHeaderOnly", Build::pc,
                  [](Kit& k) { put_config_only(k, configuration(zero_record()).substr(0, kRecordSize)); },
                  "", quiet_check(), 5, "CONFIGUR.DAT"},
        ErrorCase{"ConfigurationConsoleRecordCut", Build::multiuser,
                  [](Kit& k) { put_config_only(k, configuration(zero_record()).substr(0, 1000)); },
                  "", "", 5, "CONFIGUR.DAT"},
        ErrorCase{"ReadOnlyCatalog", Build::multiuser,
                  [](Kit& k) {
                      put_catalog_and_config(k, catalog(kFive));
                      k.make_read_only("SCRNDEF.DAT");
                  },
                  "", "", 11, "SCRNDEF.DAT"},
        ErrorCase{"ReadOnlyConfiguration", Build::pc,
                  [](Kit& k) {
                      put_catalog_and_config(k, catalog(kFive));
                      k.make_read_only("CONFIGUR.DAT");
                  },
                  "", quiet_check(), 11, "CONFIGUR.DAT"},
        ErrorCase{"ReadOnlyDriver", Build::pc,
                  [](Kit& k) { k.make_root_read_only("ANSI.SYS"); }, "",
                  "\r\nChecking for \\ANSI.SYS\r\n", 11, "\\ANSI.SYS"},
        ErrorCase{"ReadOnlyConfigSys", Build::pc,
                  [](Kit& k) { k.make_root_read_only("CONFIG.SYS"); }, "", checking_ansi(true), 11,
                  "\\CONFIG.SYS"},
        ErrorCase{"ReadOnlyBackup", Build::pc,
                  [](Kit& k) {
                      k.put_root("CONFIG.SYS", "FILES=10\r\n");
                      k.put_root("CONFIG.OLD", "older backup");
                      k.make_root_read_only("CONFIG.OLD");
                  },
                  "",
                  checking_ansi(true) + "\\CONFIG.SYS found. Checking for completeness\r\n" +
                      "\\CONFIG.SYS is missing information. Adding.\r\n",
                  8, "\\CONFIG.OLD"},
        // The report's status replaces the 1 that the check left.
        ErrorCase{"AfterConfigSysWasCreated", Build::pc,
                  [](Kit& k) {
                      k.remove_root("CONFIG.SYS");
                      put_config_only(k, "");
                  },
                  "b", checking_ansi(true) + config_sys_missing(), 5, "CONFIGUR.DAT"}),
    [](const auto& info) { return std::string(info.param.name); });

// The disk fills up while a selection is written: the report names
// CONFIGUR.DAT and the selection is undone whole, so no console records are
// left holding different terminals.
TEST(SelectionOnAFullDisk, LeavesTheFileAsBeforeTheSelection) {
    const std::string catalog_file = catalog(kFive);
    const std::string before = configuration(zero_record()).substr(0, 2 * kRecordSize);
    const long limit = 3000;   // records 1-3 fit, record 4 is cut
    Kit kit;
    kit.put("SCRNDEF.DAT", catalog_file);
    kit.put("CONFIGUR.DAT", before);
    RunTweaks tweaks;
    tweaks.file_size_limit = limit;
    const RunResult result = kit.run(Build::multiuser, "2\rkQ\r", tweaks);

    EXPECT_TRUE(same_bytes(screen(&kVersion, page(kFive, 1, 5), "UNDEFINED") + "2\r" +
                               fio_error(5, "CONFIGUR.DAT"),
                           result.output));
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_TRUE(same_bytes(before, kit.get("CONFIGUR.DAT")));
}

}  // namespace
}  // namespace kit
