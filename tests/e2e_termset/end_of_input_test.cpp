// When the keys run out, termset ends at once as after Q: nothing more is
// printed, nothing more is written, and the status is what the run had
// reached (2 while the failure report waits).
#include <chrono>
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
const std::string kFull = "DEVICE=ANSI.SYS\r\nFILES=25\r\n\x1a";
const std::vector<std::string> kNames = numbered_names(15);

// The key waits of the check print their line break only after the key.
std::string waiting_for_any_key() { return "\r\nPress any key to continue:"; }

// All 15 names fit on one page, so a roll shows this same screen again, as the AfterARoll row
// expects.
std::string main_screen() { return screen(&kVersion, page(kNames, 1, 15), "UNDEFINED"); }

struct EndCase {
    const char* name;
    Build build;
    std::function<void(Kit&)> arrange;   // on top of a catalog, CONFIGUR.DAT and a complete \CONFIG.SYS
    // These end without a quit; the last wait the run reaches finds no key left.
    std::string keys;
    std::string output;
    int exit_status;
    // Needed only where the run writes \CONFIG.SYS before it ends.
    std::string config_sys_after;        // empty: as arranged
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class EndOfInput : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndOfInput, EndsAtOnceAsAfterQuit) {
    const EndCase& c = GetParam();
    Kit kit;
    kit.put("SCRNDEF.DAT", catalog(kNames));
    kit.put("CONFIGUR.DAT", configuration(zero_record()));
    // Runs after the standard files are put, so a row can replace or remove them, and before the
    // contents below are noted.
    c.arrange(kit);
    const bool had_config = kit.has("CONFIGUR.DAT");
    const std::string config_before = had_config ? kit.get("CONFIGUR.DAT") : "";
    // An empty string stands for a missing file here, so a row that arranges an empty \CONFIG.SYS
    // could not be told from one without it.
    const std::string config_sys_before = kit.has_root("CONFIG.SYS") ? kit.get_root("CONFIG.SYS") : "";

    RunTweaks tweaks;
    // Longer than the three seconds allowed below, so a run that ends late, after four seconds
    // say, still fails on the time check.
    tweaks.timeout_ms = 5000;
    // The steady clock does not jump when the system time is set, so the difference is real
    // elapsed time.
    const auto start = std::chrono::steady_clock::now();
    const RunResult result = kit.run(c.build, c.keys, tweaks);
    const auto took = std::chrono::steady_clock::now() - start;

    EXPECT_TRUE(same_bytes(c.output, result.output));
    EXPECT_EQ(result.exit_status, c.exit_status);
    EXPECT_LT(took, std::chrono::seconds(3)) << "did not end promptly";
    if (had_config) {
        EXPECT_TRUE(same_bytes(config_before, kit.get("CONFIGUR.DAT")));
    }
    // Both choices are existing strings, so the reference binds to one of them without a copy.
    const std::string& config_sys = c.config_sys_after.empty() ? config_sys_before : c.config_sys_after;
    if (config_sys.empty()) {
        // Reached when the run stops at the driver wait with no \CONFIG.SYS: it must not have been
        // created yet.
        EXPECT_FALSE(kit.has_root("CONFIG.SYS"));
    } else {
        EXPECT_TRUE(same_bytes(config_sys, kit.get_root("CONFIG.SYS")));
    }
}

// Rows without changes need a real function, because calling an empty std::function throws.
void nothing(Kit&) {}
// The driver stays, so the file that the PC build creates has both settings, as in kFull.
void no_config_sys(Kit& k) { k.remove_root("CONFIG.SYS"); }
void nothing_on_the_drive(Kit& k) {
    k.remove_root("CONFIG.SYS");
    k.remove_root("ANSI.SYS");
}
// FILES is too low and there is no driver line, so both settings are added after this text.
void incomplete_config_sys(Kit& k) { k.put_root("CONFIG.SYS", "FILES=10\r\n"); }
// The file exists but has no record to read, which brings failure 5 on CONFIGUR.DAT.
void empty_configuration(Kit& k) { k.put("CONFIGUR.DAT", ""); }

// The status follows how far the run got: 0 while nothing was written, 1 once \CONFIG.SYS was
// created or extended, 2 at the failure report.
INSTANTIATE_TEST_SUITE_P(
    Waits, EndOfInput,
    ::testing::Values(
        EndCase{"AtTheFirstPrompt", Build::multiuser, nothing, "", main_screen(), 0, ""},
        EndCase{"InsideAnAnswer", Build::multiuser, nothing, "12", main_screen() + "12", 0, ""},
        EndCase{"AfterARoll", Build::pc, nothing, "R\r",
                quiet_check() + main_screen() + "R\r" + main_screen(), 0, ""},
        EndCase{"AtInvalidEntryWait", Build::multiuser, nothing, "0\r",
                main_screen() + "0\r" + invalid_entry(), 0, ""},
        EndCase{"AtCustomTerminalWait", Build::multiuser, nothing, "99\r",
                main_screen() + "99\r" + custom_terminal_advice(), 0, ""},
        // The driver wait comes before \CONFIG.SYS is looked at or created.
        EndCase{"AtMissingDriverWait", Build::pc, nothing_on_the_drive, "",
                "\r\nChecking for \\ANSI.SYS\r\n\\ANSI.SYS not found. Assuming not needed.\r\n" +
                    waiting_for_any_key(),
                0, ""},
        EndCase{"AtWaitAfterCreatingConfigSys", Build::pc, no_config_sys, "",
                checking_ansi(true) + "\\CONFIG.SYS not found. Creating:\r\n" + waiting_for_any_key(),
                1, kFull},
        EndCase{"AtWaitAfterExtendingConfigSys", Build::pc, incomplete_config_sys, "",
                checking_ansi(true) + "\\CONFIG.SYS found. Checking for completeness\r\n" +
                    "\\CONFIG.SYS is missing information. Adding.\r\n" + waiting_for_any_key(),
                1, "FILES=10\r\n" + kFull},
        EndCase{"AtPromptAfterCreatingConfigSys", Build::pc, no_config_sys, "b",
                checking_ansi(true) + config_sys_missing() + main_screen(), 1, kFull},
        EndCase{"AtFailureReportWait", Build::multiuser, empty_configuration, "",
                fio_error(5, "CONFIGUR.DAT"), 2, ""},
        EndCase{"AtFailureReportWaitAfterCreatingConfigSys", Build::pc,
                [](Kit& k) {
                    // Both changes are needed to see 2 replace 1: \CONFIG.SYS is created first and
                    // its wait takes the b, then CONFIGUR.DAT fails and the keys are gone. The
                    // created file stays.
                    no_config_sys(k);
                    empty_configuration(k);
                },
                "b", checking_ansi(true) + config_sys_missing() + fio_error(5, "CONFIGUR.DAT"), 2, kFull}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kit
