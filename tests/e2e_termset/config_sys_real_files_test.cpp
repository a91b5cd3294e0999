// The CONFIG.SYS check on files such as real machines and boot disks have,
// each with and without \ANSI.SYS, each run twice. Whatever the check adds,
// the machine must not be worse off: no line of its own altered, FILES never
// lowered, the driver never loaded twice, the same answer on the next run.
#include <algorithm>
#include <cctype>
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
};

// The text of a file up to its first ^Z.
std::string text_of(const std::string& bytes) { return bytes.substr(0, bytes.find('\x1a')); }

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            if (!line.empty()) lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The FILES value DOS would take: the last FILES line's number.
std::optional<long> files_value(const std::string& text) {
    std::optional<long> value;
    for (const std::string& line : lines_of(text)) {
        if (line.rfind("FILES=", 0) == 0) value = std::atol(line.c_str() + 6);
    }
    return value;
}

// Lines that load the driver, in whichever block.
int driver_lines(const std::string& text) {
    int count = 0;
    for (const std::string& line : lines_of(text)) {
        const bool device = line.rfind("DEVICE", 0) == 0;
        if (device && line.find("ANSI.SYS") != std::string::npos) ++count;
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
        if (!text.empty()) {
            EXPECT_EQ(new_text[text.size() - 1 + (text.back() == '\n' ? 0 : 2)], '\n')
                << "no line break before the addition";
        }
        EXPECT_EQ(kit.get_root("CONFIG.OLD"), text + "\x1a");
    }
    const std::string new_text = text_of(after);
    if (files_value(text)) {
        EXPECT_GE(files_value(new_text).value_or(0), *files_value(text)) << "FILES lowered";
    }
    EXPECT_GE(files_value(new_text).value_or(0), 20);
    EXPECT_LE(driver_lines(new_text), 1) << "the driver loaded twice";
    if (ansi_present) {
        EXPECT_GE(driver_lines(new_text), 1);
    }

    const RunResult second = kit.run(Build::pc, waits);
    EXPECT_EQ(second.exit_status, 0);
    EXPECT_EQ(kit.get_root("CONFIG.SYS"), after) << "the second run wrote";
}

INSTANTIATE_TEST_SUITE_P(Files, RealConfigSys,
                         ::testing::Combine(::testing::ValuesIn(kFiles), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "WithDriver" : "WithoutDriver");
                         });

}  // namespace
}  // namespace kit
