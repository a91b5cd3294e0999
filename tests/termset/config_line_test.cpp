// What a line of \CONFIG.SYS counts for: the driver by its file name wherever
// it is loaded from, FILES by its number, remarks for nothing, and the start
// of a start-up menu block.
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "termset/config_line.h"

namespace {

// One line of text and the four facts expected from it. The flags are adjacent bools filled by
// position, so a swapped pair in a case still compiles and only shows as a wrong expectation.
struct LineCase {
    // Becomes the last part of the GoogleTest test name, so it must be unique within the table and
    // hold only letters, digits or underscores.
    const char* name;
    // Handed over with its line ending, which may be \r, \n or nothing at all, as in
    // "DEVICE=C:ANSI.SYS".
    const char* line;
    bool driver;
    // True from 20 upwards: FILES=19 expects false, FILES=20 true.
    bool files;
    bool header;
    // Comes on top of header, not instead of it: " [common]" expects both, "[MENU]" only header.
    bool common;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LineCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class ConfigLineReading : public ::testing::TestWithParam<LineCase> {};

// All four facts are compared in every case, so a line that sets one must also leave the others
// false. EXPECT rather than ASSERT lets one run show each fact that differs.
TEST_P(ConfigLineReading, TellsWhatTheLineSets) {
    const LineCase& c = GetParam();
    // A new object for each case keeps facts of one line from leaking into the next.
    ConfigLine facts;
    read_config_line(c.line, facts);
    EXPECT_EQ(facts.loads_ansi_sys, c.driver) << c.line;
    EXPECT_EQ(facts.sets_enough_files, c.files) << c.line;
    EXPECT_EQ(facts.block_header, c.header) << c.line;
    EXPECT_EQ(facts.common_block, c.common) << c.line;
}

// The cases come in near pairs that fix the limits of a match. The driver's name must match whole,
// so NANSI.SYS and ANSIPLUS.SYS fail, while a path before it or /K directly after it does not
// matter. 99999999999 does not fit 32 bits and must still count as enough, and "2O", ending in a
// letter, is no number.
INSTANTIATE_TEST_SUITE_P(
    Lines, ConfigLineReading,
    ::testing::Values(
        LineCase{"BareDriver", "DEVICE=ANSI.SYS\r", true, false, false, false},
        LineCase{"LowerCaseAndBlanks", "  device = ansi.sys\r", true, false, false, false},
        LineCase{"DriverInADirectory", "DEVICE=C:\\DOS\\ANSI.SYS /X\r", true, false, false, false},
        LineCase{"OptionGluedOn", "DEVICE=C:\\DOS\\ANSI.SYS/K\n", true, false, false, false},
        LineCase{"DriveWithoutDirectory", "DEVICE=C:ANSI.SYS", true, false, false, false},
        LineCase{"LoadedHigh", "DEVICEHIGH=C:\\SYSTEM\\ANSI.SYS\r", true, false, false, false},
        LineCase{"LoadedHighIntoARegion", "DEVICEHIGH /L:1,9072 =C:\\DOS\\ANSI.SYS\r", true, false,
                 false, false},
        LineCase{"ThroughALoader", "DEVICE=C:\\QEMM\\LOADHI.SYS /R:1 C:\\DOS\\ANSI.SYS\r", true, false,
                 false, false},
        LineCase{"AskedAtBoot", "DEVICE?=C:\\DOS\\ANSI.SYS\r", true, false, false, false},
        LineCase{"MenuChoicePrefix", "12?DEVICE=C:\\FDOS\\BIN\\ANSI.SYS\r", true, false, false, false},
        LineCase{"Remark", "REM DEVICE=ANSI.SYS\r", false, false, false, false},
        LineCase{"SemicolonRemark", "  ; DEVICE=ANSI.SYS\r", false, false, false, false},
        LineCase{"AnotherDriver", "DEVICE=C:\\NANSI.SYS\r", false, false, false, false},
        LineCase{"ALongerName", "DEVICE=C:\\ANSIPLUS.SYS\r", false, false, false, false},
        LineCase{"AnOptionNamedLikeIt", "DEVICE=C:\\MOUSE.SYS /ANSI.SYS\r", false, false, false, false},
        LineCase{"NotADeviceLine", "INSTALL=C:\\DOS\\ANSI.SYS\r", false, false, false, false},
        LineCase{"DevicesIsAnotherWord", "DEVICES=ANSI.SYS\r", false, false, false, false},
        LineCase{"FilesTwenty", "FILES=20\r", false, true, false, false},
        LineCase{"FilesMore", "files = 128\r", false, true, false, false},
        LineCase{"FilesWithTab", "FILES=\t40\n", false, true, false, false},
        LineCase{"FilesFewer", "FILES=19\r", false, false, false, false},
        LineCase{"FilesHuge", "FILES=99999999999\r", false, true, false, false},
        LineCase{"FilesNotANumber", "FILES=2O\r", false, false, false, false},
        LineCase{"FilesEmpty", "FILES=\r", false, false, false, false},
        LineCase{"FilesInARemark", "REM FILES=25\r", false, false, false, false},
        LineCase{"FilesHigh", "FILESHIGH=30\r", false, true, false, false},
        LineCase{"FilesAtTheEndOfTheText", "FILES=25", false, true, false, false},
        LineCase{"MenuHeader", "[MENU]\r", false, false, true, false},
        LineCase{"CommonHeader", " [common]\r", false, false, true, true},
        LineCase{"ChoiceHeader", "[WIN]\r", false, false, true, false},
        LineCase{"EmptyLine", "\n", false, false, false, false},
        // A device loader run from an INSTALL line loads the driver too.
        LineCase{"InstallHighThroughDevload",
                 "INSTALLHIGH=C:\\FDOS\\BIN\\DEVLOAD.COM /H /Q C:\\FDOS\\BIN\\ANSI.SYS\r", true, false,
                 false, false},
        LineCase{"InstallThroughDynaload", "install = c:\\dos\\dynaload.com c:\\dos\\ansi.sys /x\r", true,
                 false, false, false},
        LineCase{"LoaderWithoutExtension", "INSTALL=DEVLOAD ANSI.SYS\r", true, false, false, false},
        LineCase{"LoaderOfAnotherDriver", "INSTALL=C:\\DEVLOAD.COM C:\\NANSI.SYS\r", false, false, false,
                 false},
        LineCase{"AProgramThatIsNoLoader", "INSTALL=C:\\DOS\\SHARE.EXE ANSI.SYS\r", false, false, false,
                 false},
        LineCase{"LoaderInARemark", "REM INSTALL=C:\\DEVLOAD.COM C:\\ANSI.SYS\r", false, false, false,
                 false},
        LineCase{"ALoaderNamedLikeIt", "INSTALL=C:\\MYDEVLOAD.COM C:\\ANSI.SYS\r", false, false, false,
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// The block a menu line names, as DOS takes it.
struct NameCase {
    const char* name;
    const char* line;
    // Which kind of line gave the name; ConfigNamed::nothing goes with an empty block in this
    // table.
    ConfigNamed named;
    // The bare name in the case it was written: "  [ NET ]" gives NET and "[Win31]" gives Win31.
    const char* block;  // "" for none
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class ConfigLineNames : public ::testing::TestWithParam<NameCase> {};

// Kind and name are checked together, since the same name means different things in a header and
// in a menu item.
TEST_P(ConfigLineNames, GiveTheBlock) {
    const NameCase& c = GetParam();
    ConfigLine facts;
    read_config_line(c.line, facts);
    EXPECT_EQ(facts.named, c.named) << c.line;
    // The name is a pointer with a length, so for "MENUITEM=NET, Network" the length must be 3 to
    // stop before the comma. A null name is swapped for "" because std::string must not be built
    // from a null pointer; the length then has to be 0.
    EXPECT_EQ(std::string(facts.name == nullptr ? "" : facts.name, facts.name_length), c.block) << c.line;
}

// The last three cases expect nothing: a remark hides its INCLUDE, a MENUITEM without a name is
// not reported as a menu item, and MENUDEFAULT is passed over although NET follows it.
INSTANTIATE_TEST_SUITE_P(
    Lines, ConfigLineNames,
    ::testing::Values(
        NameCase{"Header", "[Win31]\r", ConfigNamed::header, "Win31"},
        NameCase{"HeaderWithBlanks", "  [ NET ]\r", ConfigNamed::header, "NET"},
        NameCase{"MenuItemWithText", "MENUITEM=NET, Network\r", ConfigNamed::menu_item, "NET"},
        NameCase{"MenuItemAlone", "menuitem = games\r", ConfigNamed::menu_item, "games"},
        NameCase{"Submenu", "SUBMENU=MORE,More choices\r", ConfigNamed::submenu, "MORE"},
        NameCase{"Include", "INCLUDE=BASE\n", ConfigNamed::include, "BASE"},
        NameCase{"IncludeInARemark", "REM INCLUDE=BASE\r", ConfigNamed::nothing, ""},
        NameCase{"MenuItemWithoutAName", "MENUITEM=\r", ConfigNamed::nothing, ""},
        NameCase{"MenuDefaultNamesNoChoice", "MENUDEFAULT=NET,10\r", ConfigNamed::nothing, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
