// Every key of each terminal type, typed on a pseudo-terminal with that
// TERM, reaches a program as its PC key. The key strings are those of the
// machine's terminfo database.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <ostream>
#include <string>

#include "harness/process_runner.h"
#include "terminal_types.h"

namespace {

class TerminalTypeOnAPty : public ::testing::TestWithParam<TerminalType> {};

// All keys in one piece, each followed by a '.' that must read as itself:
// a sequence taken too short or too long shows in the keys that follow.
TEST_P(TerminalTypeOnAPty, EveryKeyReadsAsItsPcKey) {
    const TerminalType& type = GetParam();
    TerminfoString strings[TERMINAL_KEY_CAPABILITIES];
    if (!read_key_strings(type.name, strings)) {
        if (!package_installed(type.package)) GTEST_SKIP() << type.package << " is not installed";
        FAIL() << type.name << ": no usable entry, though " << type.package << " is installed";
    }
    // The operator's erase character is what the terminal's Backspace sends.
    const std::string backspace = bytes_of(strings[CAP_KBS]);
    const int erase = backspace.size() == 1 ? static_cast<unsigned char>(backspace[0]) : 127;
    std::string typed;
    std::string expected;
    for (int capability = 0; capability < TERMINAL_KEY_CAPABILITIES; ++capability) {
        if (strings[capability].length == 0) continue;
        const KeyReading reading = keys_read_for(strings, capability, erase);
        if (reading.rule == KeyRule::TEXT) continue;
        typed += bytes_of(strings[capability]) + ".";
        for (int key : reading.keys) expected += std::to_string(key) + " ";
        expected += "46 ";
    }
    typed += "!";

    TempDir home;
    RunOptions options;
    options.program = KEY_CODES_PROGRAM;
    options.env = {{"TERM", type.name}, {"TERMINFO", ""}, {"TERMINFO_DIRS", ""},
                   {"HOME", home.path()}, {"LC_ALL", "C"}};
    PtySession session(options, [&](struct termios& settings) { settings.c_cc[VERASE] = static_cast<cc_t>(erase); });
    ASSERT_TRUE(session.wait_for_raw_mode());
    session.type(typed);
    const RunResult result = session.wait();
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output, expected + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Types, TerminalTypeOnAPty, ::testing::ValuesIn(TERMINAL_TYPES), type_name);

}  // namespace

namespace {

const std::string kSmkx = "\x1b[?1h\x1b=";  // putty's keypad mode on, and off
const std::string kRmkx = "\x1b[?1l\x1b>";

RunOptions putty_options(const TempDir& home) {
    RunOptions options;
    options.program = KEY_CODES_PROGRAM;
    options.env = {{"TERM", "putty"}, {"TERMINFO", ""}, {"TERMINFO_DIRS", ""}, {"HOME", home.path()},
                   {"LC_ALL", "C"}};
    return options;
}

// How the terminal is handed back.
struct WayOut {
    const char* name;
    std::function<void(PtySession&)> end;
};
void PrintTo(const WayOut& w, std::ostream* os) { *os << w.name; }

class KeypadMode : public ::testing::TestWithParam<WayOut> {};

// The entry's keypad mode is on while the program reads keys, and off
// wherever it hands the terminal back; PuTTY's Up and Down are then those
// of the entry, Escape O A and Escape O B.
TEST_P(KeypadMode, IsOnWhileTheProgramRunsAndOffAtItsEnd) {
    TempDir home;
    if (!package_installed("ncurses-term")) GTEST_SKIP() << "no putty entry";
    PtySession session(putty_options(home));
    ASSERT_TRUE(session.wait_for_raw_mode());
    session.type("\x1bOA.\x1bOB.");
    ASSERT_TRUE(session.read_until("0 80 46 "));
    GetParam().end(session);
    const RunResult result = session.wait();
    const std::string& raw = session.raw_output();
    EXPECT_EQ(raw.rfind(kSmkx, 0), 0u) << "keypad mode not set first";
    EXPECT_NE(raw.find("0 72 46 0 80 46 "), std::string::npos) << raw;
    EXPECT_EQ(raw.size() >= kRmkx.size() ? raw.substr(raw.size() - kRmkx.size()) : raw, kRmkx)
        << "keypad mode not put back last: " << raw;
    EXPECT_TRUE(same_settings(session.settings_at_start(), session.terminal_settings()));
    (void)result;
}

INSTANTIATE_TEST_SUITE_P(
    WaysOut, KeypadMode,
    ::testing::Values(WayOut{"Quit", [](PtySession& s) { s.type("!"); }},
                      WayOut{"Terminated", [](PtySession& s) { s.send_signal(SIGTERM); }},
                      WayOut{"HungUp", [](PtySession& s) { s.send_signal(SIGHUP); }},
                      WayOut{"Interrupted", [](PtySession& s) { s.send_signal(SIGINT); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A stop hands the terminal back, keypad mode off; going on takes it again.
TEST(KeypadModeAcrossAStop, IsOffWhileStoppedAndOnAgainAfter) {
    TempDir home;
    if (!package_installed("ncurses-term")) GTEST_SKIP() << "no putty entry";
    PtySession session(putty_options(home));
    ASSERT_TRUE(session.wait_for_raw_mode());
    // Reads until the output so far is just these bytes, or 5 s have gone.
    const auto output_comes_to = [&session](const std::string& bytes) {
        for (int waited = 0; waited < 5000 && session.raw_output() != bytes; waited += 20) {
            session.read_for(20);
        }
        return session.raw_output() == bytes;
    };
    // The keypad mode is set just after raw mode: a stop before it would
    // find none to put back.
    ASSERT_TRUE(output_comes_to(kSmkx)) << "keypad mode never set";
    // The session leads its own process group, which no shell waits on: a
    // stop there goes on at once (POSIX discards it), after the hand-back.
    session.send_signal(SIGTSTP);
    EXPECT_TRUE(output_comes_to(kSmkx + kRmkx + kSmkx))
        << "keypad mode not put back at the stop, or not set again after it";
    session.type("\x1bOA!");
    session.wait();
    EXPECT_NE(session.raw_output().find("0 72 "), std::string::npos);
}

}  // namespace
