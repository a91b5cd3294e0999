// Every key of each terminal type, typed on a pseudo-terminal with that
// TERM, reaches a program as its PC key. The key strings are those of the
// machine's terminfo database.
#include <gtest/gtest.h>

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
