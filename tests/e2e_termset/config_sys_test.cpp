// The PC build's check of \CONFIG.SYS before the catalog screen: its
// messages and key waits, the files it leaves and the exit status.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit_files.h"
#include "kit_run.h"
#include "kit_screen.h"

namespace kit {
namespace {

// Sets up a drive with or without the driver and \CONFIG.SYS, runs the program on a fixed string
// of keys, and compares the output, status and files with what a table row expects. The row's
// outcome decides the expected messages, keys and status, so these change together. The same test
// then runs the program again on the files just left, where nothing may change. Three further
// tests cover an older backup, the status after a selection, and the build that skips the check.
const std::string kFull = "DEVICE=ANSI.SYS\r\nFILES=25\r\n\x1a";
const std::string kFilesOnly = "FILES=25\r\n\x1a";
const std::string kEof = "\x1a";

// Created and extended cost one more key and end with status 1, because \CONFIG.SYS was written;
// complete takes no key of its own and ends with 0.
enum class Outcome { created, complete, extended };

struct CheckCase {
    const char* name;
    bool ansi_present;
    std::optional<std::string> config_sys;   // nullopt: missing
    Outcome outcome;
    // The complete rows leave this empty and the test compares with config_sys instead, so a value
    // given there would be ignored.
    std::string config_sys_after;            // for complete: unchanged
    // An extended row expects the old text up to its first Control-Z, or to its end, and then one
    // Control-Z: the 10 bytes of BUFFERS=10 become 11.
    std::optional<std::string> config_old_after;   // nullopt: not written
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CheckCase for a failing row to be shown by its name.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class ConfigSysCheck : public ::testing::TestWithParam<CheckCase> {};

// The drive root as the case has it: \ANSI.SYS or not, \CONFIG.SYS or not.
void arrange_root(Kit& kit, const CheckCase& c) {
    if (!c.ansi_present) kit.remove_root("ANSI.SYS");
    if (c.config_sys)
        kit.put_root("CONFIG.SYS", *c.config_sys);
    else
        kit.remove_root("CONFIG.SYS");
}

// \CONFIG.SYS and \CONFIG.OLD as the case's outcome leaves them.
void expect_files_of_outcome(const Kit& kit, const CheckCase& c) {
    const std::string after = c.outcome == Outcome::complete ? *c.config_sys : c.config_sys_after;
    EXPECT_TRUE(same_bytes(after, kit.get_root("CONFIG.SYS"))) << "\\CONFIG.SYS";
    if (c.config_old_after) {
        ASSERT_TRUE(kit.has_root("CONFIG.OLD"));
        EXPECT_TRUE(same_bytes(*c.config_old_after, kit.get_root("CONFIG.OLD"))) << "\\CONFIG.OLD";
    } else {
        EXPECT_FALSE(kit.has_root("CONFIG.OLD"));
    }
}

// Each wait gets its own key; the screen and Q follow.
TEST_P(ConfigSysCheck, LeavesTheFilesAndStatusOfItsOutcome) {
    const CheckCase& c = GetParam();
    Kit kit;
    arrange_root(kit, c);
    kit.put("CONFIGUR.DAT", configuration(zero_record()));

    std::string expected = checking_ansi(c.ansi_present);
    std::string keys = c.ansi_present ? "" : "a";
    switch (c.outcome) {
        case Outcome::created: expected += config_sys_missing(); keys += "b"; break;
        case Outcome::complete: expected += config_sys_complete(); break;
        case Outcome::extended: expected += config_sys_extended(); keys += "b"; break;
    }
    expected += screen_without_catalog("UNDEFINED") + "Q\r";
    const RunResult result = kit.run(Build::pc, keys + "Q\r");

    EXPECT_TRUE(same_bytes(expected, result.output));
    EXPECT_EQ(result.exit_status, c.outcome == Outcome::complete ? 0 : 1);
    ASSERT_TRUE(kit.has_root("CONFIG.SYS"));
    expect_files_of_outcome(kit, c);
    EXPECT_TRUE(kit.has_root("ANSI.SYS") == c.ansi_present);

    // The file it left is complete: the next run finds it so and writes
    // nothing.
    const std::string sys_before = kit.get_root("CONFIG.SYS");
    const bool had_old = kit.has_root("CONFIG.OLD");
    const std::string old_before = had_old ? kit.get_root("CONFIG.OLD") : "";
    const RunResult again = kit.run(Build::pc, std::string(c.ansi_present ? "" : "a") + "Q\r");
    EXPECT_TRUE(same_bytes(checking_ansi(c.ansi_present) + config_sys_complete() +
                               screen_without_catalog("UNDEFINED") + "Q\r",
                           again.output))
        << "second run";
    EXPECT_EQ(again.exit_status, 0) << "second run";
    EXPECT_EQ(kit.get_root("CONFIG.SYS"), sys_before) << "second run";
    ASSERT_EQ(kit.has_root("CONFIG.OLD"), had_old);
    if (had_old) {
        EXPECT_EQ(kit.get_root("CONFIG.OLD"), old_before) << "second run";
    }
}

const std::string kBuffersThenTail =
    "BUFFERS=10\r\n\x1a" "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGH";
// Keys past byte 133 of an LF-only file: lines, not pieces of 133 bytes.
const std::string kLfFile =
    "REM Boot disk for the network card and the CD-ROM drive, written on a Unix box\n"
    "BUFFERS=20\nLASTDRIVE=Z\nDOS=HIGH,UMB\nDEVICE=C:\\DOS\\HIMEM.SYS\nDEVICE=C:\\DOS\\ANSI.SYS\n"
    "FILES=30\n";
// The keys after a line break whose carriage return ends one 4 KB block of
// the file and whose line feed begins the next, and after one that ends a
// block whole.
const std::string kBreakAcrossBlocks = "REM " + std::string(4091, 'x') + "\r\nDEVICE=ANSI.SYS\r\nFILES=20\r\n";
const std::string kBreakEndingABlock = "REM " + std::string(4090, 'x') + "\r\nDEVICE=ANSI.SYS\r\nFILES=20\r\n";
const std::string kBootDisk =
    "FILES=30\r\nLASTDRIVE=Z\r\ndevice=DI1000DD.SYS /D:MSCD001";
const std::string kMenu =
    "[MENU]\r\nMENUITEM=WIN, Windows\r\nMENUITEM=DOS, Plain DOS\r\n\r\n"
    "[WIN]\r\nFILES=40\r\nDEVICE=C:\\WINDOWS\\HIMEM.SYS\r\n\r\n[DOS]\r\nFILES=30\r\n";
const std::string kMenuCommonLast = "[MENU]\r\nMENUITEM=A\r\n[A]\r\nFILES=30\r\n[COMMON]\r\nBREAK=ON\r\n";
const std::string kDevice = "DEVICE=ANSI.SYS\r\n";
const std::string kDevload = "INSTALLHIGH=C:\\FDOS\\BIN\\DEVLOAD.COM /H /Q C:\\FDOS\\BIN\\ANSI.SYS\r\nFILES=30\r\n";
// Start-up menus: the driver in one choice's block, in a block both
// choices include, in [COMMON]; FILES in one choice only.
const std::string kMenuHead = "[MENU]\r\nMENUITEM=M1, Normal\r\nMENUITEM=SAFE, Fail Safe\r\n";
const std::string kDriverInOneChoice =
    kMenuHead + "[COMMON]\r\nFILES=30\r\n[M1]\r\nDEVICE=C:\\DOS\\ANSI.SYS\r\n[SAFE]\r\nBUFFERS=10\r\n";
const std::string kDriverIncluded = kMenuHead +
                                    "[M1]\r\nINCLUDE=BASE\r\n[SAFE]\r\nINCLUDE=BASE\r\n[BASE]\r\n"
                                    "DEVICE=C:\\DOS\\ANSI.SYS\r\nFILES=30\r\n";
const std::string kDriverInCommon =
    kMenuHead + "[COMMON]\r\nDEVICE=C:\\DOS\\ANSI.SYS\r\n[M1]\r\nFILES=30\r\n[SAFE]\r\nFILES=20\r\n";
const std::string kFilesInOneChoice =
    "DEVICE=ANSI.SYS\r\n" + kMenuHead + "[M1]\r\nFILES=40\r\n[SAFE]\r\nFILES=10\r\n";
// A choice whose block a choice that loads the driver includes cannot get
// it without that one loading it twice: it is left as it is.
const std::string kChoiceIncludedByALoader = "[MENU]\r\nMENUITEM=FULL\r\nMENUITEM=BASE\r\n"
                                             "[FULL]\r\nINCLUDE=BASE\r\nDEVICE=ANSI.SYS\r\n[BASE]\r\nFILES=30\r\n";
// Two choices whose blocks include each other, and neither has either
// setting: both read [COMMON], where the lines go.
const std::string kChoicesIncludingEachOther = "[MENU]\r\nMENUITEM=A\r\nMENUITEM=B\r\n"
                                               "[A]\r\nINCLUDE=B\r\n[B]\r\nINCLUDE=A\r\n";
const std::string kLfLacking = "DOS=HIGH\nFILES=10\nLASTDRIVE=Z";

INSTANTIATE_TEST_SUITE_P(
    Files, ConfigSysCheck,
    ::testing::Values(
        CheckCase{"NeitherFile", false, std::nullopt, Outcome::created, kFilesOnly, std::nullopt},
        CheckCase{"OnlyTheDriver", true, std::nullopt, Outcome::created, kFull, std::nullopt},
        CheckCase{"BlanksAndCaseIgnored", true, "device = ansi.sys\r\nfiles=20\r\n",
                  Outcome::complete, "", std::nullopt},
        CheckCase{"TabsAreBlanks", true, "\tDEVICE=ANSI.SYS\r\nFILES=\t20\r\n", Outcome::complete,
                  "", std::nullopt},
        CheckCase{"NoDriverNoDeviceLineNeeded", false, "BREAK=ON\r\nFILES=25\r\n",
                  Outcome::complete, "", std::nullopt},
        CheckCase{"DriverInADirectoryWithOptions", true,
                  "FILES=40\r\nDEVICE=C:\\DOS\\ANSI.SYS /X\r\n", Outcome::complete, "", std::nullopt},
        CheckCase{"DriverLoadedHigh", true, "DEVICEHIGH=C:\\DOS\\ANSI.SYS\r\nFILES=30\r\n",
                  Outcome::complete, "", std::nullopt},
        CheckCase{"DriverThroughALoader", true,
                  "DEVICE=C:\\QEMM\\LOADHI.SYS /R:1 C:\\DOS\\ANSI.SYS\r\nFILES=60\r\n",
                  Outcome::complete, "", std::nullopt},
        CheckCase{"LfLinesPastAPiece", true, kLfFile, Outcome::complete, "", std::nullopt},
        CheckCase{"LineBreakAcrossBlocks", true, kBreakAcrossBlocks, Outcome::complete, "", std::nullopt},
        CheckCase{"LineBreakEndingABlock", true, kBreakEndingABlock, Outcome::complete, "", std::nullopt},
        CheckCase{"MenuWithoutTheDriverNeeded", false, kMenu, Outcome::complete, "", std::nullopt},
        // FILES counts by its number: only the driver line is added.
        CheckCase{"LargerFilesIsKept", true, "FILES=40\r\n", Outcome::extended,
                  "FILES=40\r\n" + kDevice + kEof, "FILES=40\r\n" + kEof},
        CheckCase{"SmallFilesGetsTheSetting", true, "DEVICE=ANSI.SYS\r\nFILES=15\r\n",
                  Outcome::extended, "DEVICE=ANSI.SYS\r\nFILES=15\r\n" + kFilesOnly,
                  "DEVICE=ANSI.SYS\r\nFILES=15\r\n" + kEof},
        CheckCase{"RemarkDoesNotLoad", true, "REM DEVICE=ANSI.SYS\r\n; DEVICE=ANSI.SYS\r\nFILES=30\r\n",
                  Outcome::extended,
                  "REM DEVICE=ANSI.SYS\r\n; DEVICE=ANSI.SYS\r\nFILES=30\r\n" + kDevice + kEof,
                  "REM DEVICE=ANSI.SYS\r\n; DEVICE=ANSI.SYS\r\nFILES=30\r\n" + kEof},
        CheckCase{"AnotherDriverIsNotIt", true, "DEVICE=C:\\NANSI.SYS\r\nFILES=30\r\n",
                  Outcome::extended, "DEVICE=C:\\NANSI.SYS\r\nFILES=30\r\n" + kDevice + kEof,
                  "DEVICE=C:\\NANSI.SYS\r\nFILES=30\r\n" + kEof},
        CheckCase{"SettingsOnlyAtTheStartOfALine", true, "device=ansi.sys files=20\r\n",
                  Outcome::extended, "device=ansi.sys files=20\r\n" + kFilesOnly,
                  "device=ansi.sys files=20\r\n" + kEof},
        CheckCase{"EmptyFile", true, "", Outcome::extended, kFull, kEof},
        CheckCase{"TextEndsAtControlZ", true, kBuffersThenTail, Outcome::extended,
                  "BUFFERS=10\r\n" + kFull + kBuffersThenTail.substr(12 + kFull.size()),
                  "BUFFERS=10\r\n" + kEof},
        // A last line without a break keeps its bytes; the addition starts
        // on a line of its own.
        CheckCase{"LastLineWithoutBreak", false, "BUFFERS=10", Outcome::extended,
                  "BUFFERS=10\r\n" + kFilesOnly, "BUFFERS=10" + kEof},
        CheckCase{"BootDiskDriverLineWithoutBreak", true, kBootDisk, Outcome::extended,
                  kBootDisk + "\r\n" + kDevice + kEof, kBootDisk + kEof},
        CheckCase{"LastLineEndsInCarriageReturn", false, "FILES=2\r", Outcome::extended,
                  "FILES=2\r\r\n" + kFilesOnly, "FILES=2\r" + kEof},
        // In a file of start-up menu blocks the addition is a block that every
        // choice runs.
        CheckCase{"MenuBlocksGetACommonBlock", true, kMenu, Outcome::extended,
                  kMenu + "[COMMON]\r\n" + kDevice + kEof, kMenu + kEof},
        CheckCase{"MenuEndingInCommon", true, kMenuCommonLast, Outcome::extended,
                  kMenuCommonLast + kDevice + kEof, kMenuCommonLast + kEof},
        // Drivers that a device loader loads from an INSTALL line.
        CheckCase{"DriverThroughDevload", true, kDevload, Outcome::complete, "", std::nullopt},
        CheckCase{"DriverThroughDynaload", true, "INSTALL=C:\\DOS\\DYNALOAD.COM C:\\DOS\\ANSI.SYS\r\nFILES=30\r\n",
                  Outcome::complete, "", std::nullopt},
        CheckCase{"LoaderLineInARemark", true, "REM " + kDevload, Outcome::extended,
                  "REM " + kDevload + kDevice + kEof, "REM " + kDevload + kEof},
        // A setting counts where every start-up choice reads it.
        CheckCase{"MenuDriverInOneChoice", true, kDriverInOneChoice, Outcome::extended,
                  kDriverInOneChoice + "[SAFE]\r\n" + kDevice + kEof, kDriverInOneChoice + kEof},
        CheckCase{"MenuDriverInAnIncludedBlock", true, kDriverIncluded, Outcome::complete, "", std::nullopt},
        CheckCase{"MenuDriverInCommon", true, kDriverInCommon, Outcome::complete, "", std::nullopt},
        CheckCase{"MenuFilesInOneChoice", true, kFilesInOneChoice, Outcome::extended,
                  kFilesInOneChoice + "[SAFE]\r\nFILES=25\r\n" + kEof, kFilesInOneChoice + kEof},
        CheckCase{"MenuChoiceIncludedByALoader", true, kChoiceIncludedByALoader, Outcome::complete, "",
                  std::nullopt},
        CheckCase{"MenuChoicesIncludingEachOther", true, kChoicesIncludingEachOther, Outcome::extended,
                  kChoicesIncludingEachOther + "[COMMON]\r\n" + kDevice + "FILES=25\r\n" + kEof,
                  kChoicesIncludingEachOther + kEof},
        // The addition ends its lines as the file does.
        CheckCase{"LfFileGetsLfLines", true, kLfLacking, Outcome::extended,
                  kLfLacking + "\nDEVICE=ANSI.SYS\nFILES=25\n" + kEof, kLfLacking + kEof},
        CheckCase{"KeyAfterControlZIgnored", true, "FILES=20\r\n\x1a" "DEVICE=ANSI.SYS\r\n",
                  Outcome::extended, "FILES=20\r\n" + kDevice + kEof, "FILES=20\r\n" + kEof}),
    [](const auto& info) { return std::string(info.param.name); });

// The benchmark's floor of the edit does the same job: on every case it
// leaves \CONFIG.SYS and \CONFIG.OLD byte for byte as termset does, with
// termset's status, and nothing of its own beside them.
TEST_P(ConfigSysCheck, TheEditFloorLeavesTheSameFilesAndStatus) {
    const CheckCase& c = GetParam();
    Kit kit;
    arrange_root(kit, c);
    RunOptions options = kit.options(Build::pc);
    const std::string drive = options.env[0].second;
    options.program = EDIT_FLOOR_PATH;
    options.args = {drive};
    const RunResult result = run_program(options);
    EXPECT_EQ(result.exit_status, c.outcome == Outcome::complete ? 0 : 1);
    expect_files_of_outcome(kit, c);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(drive)) names.push_back(entry.path().filename());
    for (const std::string& name : names) {
        EXPECT_TRUE(name == "CONFIG.SYS" || name == "CONFIG.OLD" || name == "ANSI.SYS") << name << " left";
    }
}

TEST(ConfigSysBackup, ReplacesAnOlderBackup) {
    Kit kit;
    kit.put_root("CONFIG.SYS", "FILES=10\r\n");
    // At 300 bytes the old backup is longer than the 11 that replace it, so leftovers of it would
    // show in the comparison.
    kit.put_root("CONFIG.OLD", std::string(300, 'o'));
    kit.put("CONFIGUR.DAT", configuration(zero_record()));
    // The driver is present, so the only wait is the one after the addition, and b answers it.
    const RunResult result = kit.run(Build::pc, "bQ\r");
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_TRUE(same_bytes("FILES=10\r\n" + kEof, kit.get_root("CONFIG.OLD")));
    EXPECT_TRUE(same_bytes("FILES=10\r\n" + kFull, kit.get_root("CONFIG.SYS")));
}

// The status that the check leaves is the status of every normal end.
TEST(ConfigSysStatus, SurvivesTheSessionUntilQuit) {
    // Capital Q, small q and Control-Z each end the session at the prompt.
    for (const std::string quit : {"Q\r", "q\r", "\x1a\r"}) {
        SCOPED_TRACE(quit);
        Kit kit;
        kit.remove_root("CONFIG.SYS");
        kit.put("SCRNDEF.DAT", catalog({"Alpha", "Beta"}));
        kit.put("CONFIGUR.DAT", configuration(zero_record()));
        // The b answers the wait after \CONFIG.SYS is created, and 2 selects Beta before the quit,
        // so the status 1 has to outlast a selection.
        const RunResult result = kit.run(Build::pc, "b2\r" + quit);
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_TRUE(same_bytes(kFull, kit.get_root("CONFIG.SYS")));
    }
}

// The other build never looks at the drive's start-up files.
TEST(ConfigSysMultiuser, IsNeitherCheckedNorWritten) {
    Kit kit;
    kit.remove_root("ANSI.SYS");
    // With the driver gone and FILES at 10, the PC build would stop twice and rewrite this file;
    // here Q alone must be enough and the bytes must stay.
    kit.put_root("CONFIG.SYS", "FILES=10\r\n");
    kit.put("CONFIGUR.DAT", configuration(zero_record()));
    const RunResult result = kit.run(Build::multiuser, "Q\r");
    EXPECT_TRUE(same_bytes(screen_without_catalog("UNDEFINED") + "Q\r", result.output));
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(kit.get_root("CONFIG.SYS"), "FILES=10\r\n");
    EXPECT_FALSE(kit.has_root("CONFIG.OLD"));
}

}  // namespace
}  // namespace kit
