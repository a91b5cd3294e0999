// Sessions on a terminal: the program puts it into raw mode, so the
// control keys reach it as ordinary keys and the erase key is Backspace;
// what it writes shows as on a DOS screen.
#include <csignal>
#include <cstring>
#include <map>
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
const std::vector<std::string> kNames = {"Alpha", "Beta", "Gamma", "Delta"};

std::string shown(const std::string& current) { return screen(&kVersion, page(kNames, 1, 4), current); }

// Written at the end when the last line is open, before the shell's prompt.
const std::string kHandBack = "\r\n";

struct TerminalCase {
    const char* name;
    std::string keys;
    std::string output_after_prelude;
    std::string console_record_name;   // name in the console records afterwards
};
void PrintTo(const TerminalCase& c, std::ostream* os) { *os << c.name; }

class TerminalSession : public ::testing::TestWithParam<TerminalCase> {};

// The bytes of a pipe, with the control bytes echoed as their glyphs.
TEST_P(TerminalSession, ShowsWhatAPipeGets) {
    const TerminalCase& c = GetParam();
    const std::string catalog_file = catalog(kNames);
    for (Build build : {Build::pc, Build::multiuser}) {
        SCOPED_TRACE(build_name(build));
        Kit kit;
        kit.put("SCRNDEF.DAT", catalog_file);
        kit.put("CONFIGUR.DAT", configuration(zero_record()));
        RunTweaks tweaks;
        tweaks.pty = true;
        const RunResult result = kit.run(build, c.keys, tweaks);
        EXPECT_TRUE(same_bytes(prelude(build) + c.output_after_prelude + kHandBack, result.output));
        EXPECT_EQ(result.exit_status, 0);
        int entry = 0;
        for (std::size_t i = 0; i < kNames.size(); ++i)
            if (kNames[i] == c.console_record_name) entry = static_cast<int>(i) + 1;
        EXPECT_TRUE(same_bytes(configuration(entry ? record(catalog_file, entry) : zero_record()),
                               kit.get("CONFIGUR.DAT")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TerminalSession,
    ::testing::Values(
        TerminalCase{"SelectAndQuit", "2\rQ\r", shown("UNDEFINED") + "2\r" + shown("Beta") + "Q\r", "Beta"},
        TerminalCase{"DeleteKeyErases", "3\x7f" "4\rq\r",
                     shown("UNDEFINED") + "3\b \b4\r" + shown("Delta") + "q\r", "Delta"},
        TerminalCase{"ControlCIsAnOrdinaryKey", "\x03\r\x03Q\r",
                     shown("UNDEFINED") + "\u2665\r" + invalid_entry() + shown("UNDEFINED") + "Q\r", ""},
        TerminalCase{"ControlZQuits", "1\r\x1a\r", shown("UNDEFINED") + "1\r" + shown("Alpha") + "\u2192\r",
                     "Alpha"}),
    [](const auto& info) { return std::string(info.param.name); });

// A catalog name in the PC's character set shows its letters on the
// terminal, one column for each byte as on a DOS screen, so that the
// three columns of the catalog stay in line; where the locale has no
// UTF-8 each is a '?'. An Escape in a name is a glyph too, not the start of
// a terminal command.
struct CatalogNameCase {
    const char* name;
    const char* locale;
    std::map<char, std::string> shown;  // how each of the name's PC bytes appears
};
void PrintTo(const CatalogNameCase& c, std::ostream* os) { *os << c.name; }

class CatalogNameOnTheTerminal : public ::testing::TestWithParam<CatalogNameCase> {};

TEST_P(CatalogNameOnTheTerminal, ShowsEachByteAsOneGlyph) {
    const CatalogNameCase& c = GetParam();
    const std::vector<std::string> names = {"Alpha", "Caf\x80\x84\x9b\xc9\x1b", "Gamma", "Delta"};
    Kit kit;
    kit.put("SCRNDEF.DAT", catalog(names));
    kit.put("CONFIGUR.DAT", configuration(zero_record()));
    RunOptions options = kit.options(Build::pc);
    for (auto& [variable, value] : options.env) {
        if (variable == "LC_ALL") value = c.locale;
    }
    options.pty = true;
    options.input = "Q\r";
    const RunResult result = run_program(options);
    // The screen a pipe gets, with each of those bytes as it appears.
    std::string expected;
    for (char byte : prelude(Build::pc) + screen(&kVersion, page(names, 1, 4), "UNDEFINED") + "Q\r") {
        const auto glyph = c.shown.find(byte);
        expected += glyph != c.shown.end() ? glyph->second : std::string(1, byte);
    }
    EXPECT_TRUE(same_bytes(expected + kHandBack, result.output));
    EXPECT_EQ(result.exit_status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, CatalogNameOnTheTerminal,
    ::testing::Values(
        CatalogNameCase{"Utf8", "C.UTF-8",
                        {{'\x80', "Ç"}, {'\x84', "ä"}, {'\x9b', "¢"}, {'\xc9', "╔"}, {'\x1b', "←"}}},
        CatalogNameCase{"CLocale", "C",
                        {{'\x80', "?"}, {'\x84', "?"}, {'\x9b', "?"}, {'\xc9', "?"}, {'\x1b', "?"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Nobody reads the terminal: termset is stuck in a write of its screens when
// it is killed, and still ends at once, the terminal restored.
class KilledWhileOutputIsStuck : public ::testing::TestWithParam<int> {};

TEST_P(KilledWhileOutputIsStuck, EndsWithinASecond) {
    std::vector<std::string> names;
    for (int i = 1; i <= 100; ++i) names.push_back("Terminal " + std::to_string(i));
    Kit kit;
    kit.put("SCRNDEF.DAT", catalog(names));
    kit.put("CONFIGUR.DAT", configuration(zero_record()));
    PtySession session(kit.options(Build::pc));
    ASSERT_TRUE(session.wait_for_raw_mode());
    expect_killed_while_output_is_stuck(session, "R\r", GetParam());  // the next page drawn
}

INSTANTIATE_TEST_SUITE_P(Signals, KilledWhileOutputIsStuck, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// A typed character of another alphabet is one key, '?', at termset's
// prompt too: an invalid entry, not a command.
TEST(TerminalTypedCharacters, AreNoCommand) {
    Kit kit;
    kit.put("CONFIGUR.DAT", configuration(zero_record()));
    RunTweaks tweaks;
    tweaks.pty = true;
    const RunResult result = kit.run(Build::pc, "\xd1\x8d\r\rQ\r", tweaks);
    EXPECT_TRUE(same_bytes(quiet_check() + screen_without_catalog("UNDEFINED") + "?\r" + invalid_entry() +
                               screen_without_catalog("UNDEFINED") + "Q\r" + kHandBack,
                           result.output));
    EXPECT_EQ(result.exit_status, 0);
}

// The check's waits read single keys from the terminal as well.
TEST(TerminalConfigSysCheck, AnswersItsWaits) {
    Kit kit;
    kit.remove_root("ANSI.SYS");
    kit.remove_root("CONFIG.SYS");
    RunTweaks tweaks;
    tweaks.pty = true;
    const RunResult result = kit.run(Build::pc, "\r\rQ\r", tweaks);
    EXPECT_TRUE(same_bytes(checking_ansi(false) + config_sys_missing() + screen_without_catalog("UNDEFINED") +
                               "Q\r" + kHandBack,
                           result.output));
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(kit.get_root("CONFIG.SYS"), std::string("FILES=25\r\n\x1a"));
}

// A hang-up is the end of input on a terminal: the run ends as after Q,
// or with 2 while the failure report waits. The terminal is hung up once
// the program waits; what it shows afterwards is not read.
struct HangUpCase {
    const char* name;
    bool config_sys_present;
    std::string configuration_file;
    std::string keys;
    std::string waiting_after;   // the text the program waits behind
    int exit_status;
};
void PrintTo(const HangUpCase& c, std::ostream* os) { *os << c.name; }

class TerminalHangUp : public ::testing::TestWithParam<HangUpCase> {};

TEST_P(TerminalHangUp, EndsTheRunWithItsStatus) {
    const HangUpCase& c = GetParam();
    Kit kit;
    if (!c.config_sys_present) kit.remove_root("CONFIG.SYS");
    kit.put("SCRNDEF.DAT", catalog(kNames));
    kit.put("CONFIGUR.DAT", c.configuration_file);

    PtySession session(kit.options(Build::pc));
    ASSERT_TRUE(session.wait_for_raw_mode());
    session.type(c.keys);
    ASSERT_TRUE(session.read_until(c.waiting_after)) << session.output();
    session.close_input();
    const RunResult result = session.wait(5000);

    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exit_status, c.exit_status);
    EXPECT_TRUE(same_bytes(c.configuration_file, kit.get("CONFIGUR.DAT")));
    if (!c.config_sys_present) {
        EXPECT_EQ(kit.get_root("CONFIG.SYS"), "DEVICE=ANSI.SYS\r\nFILES=25\r\n\x1a");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Waits, TerminalHangUp,
    ::testing::Values(
        HangUpCase{"AtThePrompt", true, configuration(zero_record()), "", "Select- Quit,Roll,#:", 0},
        HangUpCase{"InsideAnAnswer", true, configuration(zero_record()), "2", "#:2", 0},
        HangUpCase{"AtTheWaitAfterCreatingConfigSys", false, configuration(zero_record()), "",
                   "Press any key to continue:", 1},
        HangUpCase{"AtTheFailureReport", true, "", "", "while accessing file CONFIGUR.DAT\r\n\r\n", 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kit
