// The CONFIG.SYS check on files such as real machines and boot disks have,
// each with and without \ANSI.SYS, each run twice. Whatever the check adds,
// the machine must not be worse off in any of its start-up choices: no line
// of its own altered, FILES never lowered, the driver never loaded twice,
// the file's own line ends, the same answer on the next run.
#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit_files.h"
#include "kit_run.h"

namespace kit {
namespace {

struct RealFile {
    const char* name;
    const char* text;
};
void PrintTo(const RealFile& f, std::ostream* os) { *os << f.name; }

const RealFile kFiles[] = {
    {"BootDiskCdRom",
     "DEVICE=HIMEM.SYS\r\nFILES=30\r\nBUFFERS=20\r\nLASTDRIVE=Z\r\ndevice=DI1000DD.SYS /D:MSCD001"},
    {"ShellWithoutBreak", "FILES=40\r\nSHELL=C:\\_DOS_\\BIN\\COMMAND.COM /E:4096 /P"},
    {"Dos6Memory",
     "DEVICE=C:\\DOS\\HIMEM.SYS\r\nDEVICE=C:\\DOS\\EMM386.EXE NOEMS\r\nDOS=HIGH,UMB\r\n"
     "DEVICEHIGH=C:\\DOS\\ANSI.SYS\r\nFILES=40\r\nBUFFERS=30\r\nSTACKS=9,256\r\n"},
    {"DriverWithOptions", "DEVICE=C:\\DOS\\ANSI.SYS /X\r\nFILES=60\r\nLASTDRIVE=Z\r\n\x1a"},
    {"CommentedOutDriver", "REM DEVICE=C:\\DOS\\ANSI.SYS\r\nFILES=128\r\nBUFFERS=40\r\n"},
    {"FewFiles", "BREAK=ON\r\nFILES=8\r\nBUFFERS=15\r\n"},
    {"UnixLineEnds",
     "; made on a build host\nDEVICE=C:\\FDOS\\BIN\\JEMMEX.EXE\nDOS=HIGH,UMB\nLASTDRIVE=Z\n"
     "SHELL=C:\\FDOS\\BIN\\COMMAND.COM C:\\FDOS\\BIN /E:1024 /P=C:\\FDAUTO.BAT\n"
     "DEVICE=C:\\FDOS\\BIN\\ANSI.SYS\nFILES=40\n"},
    {"StartUpMenu",
     "[MENU]\r\nMENUITEM=NET, Network\r\nMENUITEM=GAMES, Games\r\nMENUDEFAULT=NET,10\r\n\r\n"
     "[NET]\r\nDEVICE=C:\\NET\\IFSHLP.SYS\r\nFILES=40\r\n\r\n[GAMES]\r\nDEVICE=C:\\DOS\\HIMEM.SYS\r\n"},
    {"MenuWithCommon",
     "[MENU]\r\nMENUITEM=A\r\nMENUITEM=B\r\n[COMMON]\r\nFILES=30\r\n[A]\r\nBUFFERS=20\r\n[B]\r\n"
     "BUFFERS=40\r\n[COMMON]\r\n"},
    {"LoaderProgram", "DEVICE=C:\\QEMM\\LOADHI.SYS /R:1 C:\\DOS\\ANSI.SYS\r\nFILES=25\r\n"},
    {"EmptyLastLine", "FILES=20\r\n\r\n"},
    // The driver in one choice's block and in a block that includes it;
    // the fail-safe choice and the reboot start without it.
    {"MenuDriverInOneChoice",
     "[MENU]\r\nMENUITEM=M1, Normal\r\nMENUITEM=M2, With CD-ROM\r\nMENUITEM=SAFE, Fail Safe\r\n"
     "SUBMENU=MORE, More\r\nMENUDEFAULT=M1,5\r\n[MORE]\r\nMENUITEM=REBOOT, Reboot\r\n"
     "[COMMON]\r\nDOS=HIGH\r\n[M1]\r\nDEVICE=C:\\DOS\\HIMEM.SYS\r\nDEVICEHIGH=C:\\DOS\\ANSI.SYS\r\n"
     "FILES=30\r\n[M2]\r\nINCLUDE=M1\r\nDEVICE=C:\\CD\\CDROM.SYS\r\n[SAFE]\r\nFILES=15\r\n"
     "[REBOOT]\r\nSHELL=C:\\FDOS\\BIN\\FDAPM.COM COLDBOOT\r\n"},
    {"FreeDosDevload",
     "!SET DOSDIR=C:\\FDOS\r\n!LASTDRIVE=Z\r\n!FILES=40\r\n"
     "DEVICE=C:\\FDOS\\BIN\\JEMMEX.EXE\r\n"
     "INSTALLHIGH=C:\\FDOS\\BIN\\DEVLOAD.COM /H /Q C:\\FDOS\\BIN\\ANSI.SYS\r\n"
     "SHELLHIGH=C:\\FDOS\\BIN\\COMMAND.COM C:\\FDOS\\BIN /E:1024 /P\r\n"},
    {"UnixLineEndsLacking", "; an emulator's disk\nDOS=HIGH\nFILES=10\nLASTDRIVE=Z"},
};

// The text of a file up to its first ^Z.
std::string text_of(const std::string& bytes) { return bytes.substr(0, bytes.find('\x1a')); }

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            if (!line.empty()) lines.push_back(upper(line));
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(upper(line));
    return lines;
}

// A line's directive, without the blanks, the menu prefixes and a '?'
// before the '='; "" for a remark.
std::string directive_of(std::string line) {
    line.erase(0, line.find_first_not_of(" \t"));
    if (line.rfind("REM", 0) == 0 || line.rfind(";", 0) == 0) return "";
    if (!line.empty() && line[0] == '!') line.erase(0, 1);
    const size_t digits = line.find_first_not_of("0123456789");
    if (digits != std::string::npos && digits > 0 && line[digits] == '?') line.erase(0, digits + 1);
    return line;
}

std::string value_of(const std::string& line) {
    const size_t equals = line.find('=');
    std::string value = equals == std::string::npos ? "" : line.substr(equals + 1);
    value.erase(0, value.find_first_not_of(" \t"));
    return value.substr(0, value.find_first_of(" \t,"));
}

bool keyword_is(const std::string& line, const std::string& keyword) {
    if (line.rfind(keyword, 0) != 0) return false;
    const size_t after = line.find_first_not_of(" \t?", keyword.size());
    return after != std::string::npos && line[after] == '=';
}

// The lines each start-up choice of the file runs, as DOS 6 reads a menu:
// [COMMON] (and what stands before the first block), its own block, and
// the blocks these include. A file without [MENU] has one choice, which
// runs every line.
std::map<std::string, std::vector<std::string>> choices_of(const std::string& text) {
    std::map<std::string, std::vector<std::string>> blocks;
    std::vector<std::pair<std::string, std::string>> order;  // block, line
    std::string block = "COMMON";
    bool menu = false;
    for (const std::string& line : lines_of(text)) {
        const std::string d = directive_of(line);
        if (!d.empty() && d[0] == '[') {
            block = d.substr(1, d.find(']') - 1);
            block.erase(std::remove(block.begin(), block.end(), ' '), block.end());
            blocks[block];
            menu = menu || block == "MENU";
            continue;
        }
        order.emplace_back(block, d);
        blocks[block].push_back(d);
    }
    std::map<std::string, std::vector<std::string>> choices;
    if (!menu) {
        for (const auto& [b, line] : order) choices["ALL"].push_back(line);
        return choices;
    }
    std::vector<std::string> menus = {"MENU"};
    for (size_t m = 0; m < menus.size(); ++m) {
        for (const std::string& line : blocks[menus[m]]) {
            if (keyword_is(line, "SUBMENU") && blocks.count(value_of(line))) menus.push_back(value_of(line));
            if (!keyword_is(line, "MENUITEM") || !blocks.count(value_of(line))) continue;
            const std::string choice = value_of(line);
            std::vector<std::string> reads;
            std::vector<std::string> included;
            const auto read = [&](const auto& self, const std::string& name) -> void {
                if (std::find(included.begin(), included.end(), name) != included.end()) return;
                included.push_back(name);
                for (const std::string& l : blocks[name]) {
                    if (keyword_is(l, "INCLUDE")) self(self, value_of(l));
                    else reads.push_back(l);
                }
            };
            for (const auto& [b, l] : order) {
                if (b != "COMMON" && b != choice) continue;
                if (keyword_is(l, "INCLUDE")) read(read, value_of(l));
                else reads.push_back(l);
            }
            choices[choice] = reads;
        }
    }
    return choices;
}

// The FILES value DOS would take: the last FILES line's number.
std::optional<long> files_value(const std::vector<std::string>& lines) {
    std::optional<long> value;
    for (const std::string& line : lines) {
        if (keyword_is(line, "FILES")) value = std::atol(value_of(line).c_str());
    }
    return value;
}

// Lines that load the driver: a device line, or a device loader's.
int driver_lines(const std::vector<std::string>& lines) {
    int count = 0;
    for (const std::string& line : lines) {
        const bool device = keyword_is(line, "DEVICE") || keyword_is(line, "DEVICEHIGH");
        const bool loader = (keyword_is(line, "INSTALL") || keyword_is(line, "INSTALLHIGH")) &&
                            line.find("DEVLOAD") != std::string::npos;
        if ((device || loader) && line.find("ANSI.SYS") != std::string::npos) ++count;
    }
    return count;
}

class RealConfigSys : public ::testing::TestWithParam<std::tuple<RealFile, bool>> {};

TEST_P(RealConfigSys, LeavesTheMachineNoWorse) {
    const auto& [file, ansi_present] = GetParam();
    const std::string before = file.text;
    const std::string text = text_of(before);
    Kit kit;
    if (!ansi_present) kit.remove_root("ANSI.SYS");
    kit.put_root("CONFIG.SYS", before);
    kit.put("CONFIGUR.DAT", configuration(zero_record()));
    const std::string waits = ansi_present ? "" : "a";

    // The end of input quits as Q does: a key is there for the wait after
    // a change, and none is needed when nothing changes.
    const RunResult first = kit.run(Build::pc, waits + "b");
    ASSERT_TRUE(first.exit_status == 0 || first.exit_status == 1) << first.exit_status;
    const std::string after = kit.get_root("CONFIG.SYS");
    if (first.exit_status == 0) {
        EXPECT_EQ(after, before);
    } else {
        const std::string new_text = text_of(after);
        ASSERT_EQ(new_text.compare(0, text.size(), text), 0) << "an original line was altered";
        const std::string addition = new_text.substr(text.size());
        if (!text.empty() && text.back() != '\n') {
            EXPECT_TRUE(addition.rfind("\r\n", 0) == 0 || addition.rfind("\n", 0) == 0)
                << "no line break before the addition";
        }
        // Where every line ends in LF alone, the addition's lines do too.
        const bool lf_only = text.find('\r') == std::string::npos && text.find('\n') != std::string::npos;
        EXPECT_EQ(addition.find('\r') == std::string::npos, lf_only) << "line ends unlike the file's";
        EXPECT_EQ(kit.get_root("CONFIG.OLD"), text + "\x1a");
    }
    const auto choices_before = choices_of(text);
    const auto choices_after = choices_of(text_of(after));
    ASSERT_EQ(choices_after.size(), choices_before.size());
    for (const auto& [choice, lines] : choices_after) {
        SCOPED_TRACE("start-up choice " + choice);
        const auto files_before = files_value(choices_before.at(choice));
        if (files_before) {
            EXPECT_GE(files_value(lines).value_or(0), *files_before) << "FILES lowered";
        }
        EXPECT_GE(files_value(lines).value_or(0), 20);
        EXPECT_LE(driver_lines(lines), 1) << "the driver loaded twice";
        if (ansi_present) {
            EXPECT_GE(driver_lines(lines), 1);
        }
    }

    const RunResult second = kit.run(Build::pc, waits);
    EXPECT_EQ(second.exit_status, 0);
    EXPECT_EQ(kit.get_root("CONFIG.SYS"), after) << "the second run wrote";
}

// The benchmark's floor of the edit leaves each file as termset does.
TEST_P(RealConfigSys, TheEditFloorLeavesWhatTermsetLeaves) {
    const auto& [file, ansi_present] = GetParam();
    Kit by_termset;
    Kit by_floor;
    for (Kit* kit : {&by_termset, &by_floor}) {
        if (!ansi_present) kit->remove_root("ANSI.SYS");
        kit->put_root("CONFIG.SYS", file.text);
    }
    by_termset.put("CONFIGUR.DAT", configuration(zero_record()));
    const RunResult termset = by_termset.run(Build::pc, std::string(ansi_present ? "" : "a") + "b");
    RunOptions options = by_floor.options(Build::pc);
    options.program = EDIT_FLOOR_PATH;
    options.args = {options.env[0].second};
    const RunResult floor = run_program(options);
    EXPECT_EQ(floor.exit_status, termset.exit_status);
    EXPECT_TRUE(same_bytes(by_termset.get_root("CONFIG.SYS"), by_floor.get_root("CONFIG.SYS"))) << "\\CONFIG.SYS";
    ASSERT_EQ(by_floor.has_root("CONFIG.OLD"), by_termset.has_root("CONFIG.OLD"));
    if (by_termset.has_root("CONFIG.OLD")) {
        EXPECT_TRUE(same_bytes(by_termset.get_root("CONFIG.OLD"), by_floor.get_root("CONFIG.OLD")))
            << "\\CONFIG.OLD";
    }
}

INSTANTIATE_TEST_SUITE_P(Files, RealConfigSys,
                         ::testing::Combine(::testing::ValuesIn(kFiles), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "WithDriver" : "WithoutDriver");
                         });

}  // namespace
}  // namespace kit
