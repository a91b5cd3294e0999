// The installation menu's screen as the console receives it, and the runs
// of the built program that the end-to-end suites share.
#pragma once

#include <ostream>
#include <string>

#include "harness/process_runner.h"

constexpr int BANNER_LINES = 19;
constexpr size_t BANNER_LINE_BYTES = 81;  // 79 columns, carriage return, line feed

// The scrolling, the centred title and the rule above the banner.
std::string menu_title();
// The rule below the banner and the prompt, where the cursor waits.
std::string menu_prompt();
// The banner block as the program draws it (taken from a run; its layout
// is checked on its own).
std::string menu_banner_block();
// Title, banner and prompt: one full drawing of the menu.
std::string menu_screen();

extern const char* const HELP_MESSAGE;     // including the wait prompt
extern const char* const INVALID_MESSAGE;  // including the wait prompt

// Expected output written with "<menu>" for each full drawing.
std::string expand_screens(const std::string& pattern);

RunOptions instmenu_run(const std::string& input);

// One run of the menu: the keys, the exit status and the expected output.
struct MenuRunCase {
    const char* name;
    std::string keys;
    int status;
    std::string expected;  // "<menu>" for each drawing of the menu
};

inline void PrintTo(const MenuRunCase& c, std::ostream* os) { *os << c.name; }

// Runs the menu with the case's keys and checks its status and every byte.
inline void expect_menu_run(RunOptions options, const MenuRunCase& c) {
    options.input = c.keys;
    const RunResult result = run_program(options);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_status, c.status);
    EXPECT_TRUE(same_bytes(expand_screens(c.expected), result.output));
}
