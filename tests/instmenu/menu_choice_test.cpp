/*
 * Checks how a typed answer line becomes a menu choice. Each row of one table holds a line with
 * the kind and status expected for it, and a single parameterised test runs once per row. The
 * row's line also supplies the test's name, so two rows must not share a line.
 */
#include <cstring>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "instmenu/menu_choice.h"

namespace {

struct AnswerCase {
    std::string line;
    MenuChoice::Kind kind;
    // Compared only when kind is EXIT; the other rows carry 0.
    int status;
};

std::string printable(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c < 32) {
            // Caret notation: byte 26 plus 64 is 90, the letter Z, so it shows as ^Z.
            out += '^';
            out += static_cast<char>(c + 64);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

constexpr auto EXIT = MenuChoice::EXIT;
constexpr auto HELP = MenuChoice::HELP;
constexpr auto INVALID = MenuChoice::INVALID;

// A module number gives a status one higher, so 13 gives 14, while 99 gives 1. The cut at four
// characters explains the padded rows: "00099" is read as 0009, which is 9 and gives 10, but
// "0099" is still 99. "\x1a" "5" is written in two pieces because a hex escape would take the 5 as
// another of its digits.
const AnswerCase answer_cases[] = {
    // empty answers
    {"", INVALID, 0},
    // quitting
    {"q", EXIT, 15},
    {"Q", EXIT, 15},
    {"quit", EXIT, 15},
    {"QX", EXIT, 15},
    {"\x1a", EXIT, 15},
    {"\x1a" "5", EXIT, 15},
    {"\x1a" "gl", EXIT, 15},
    {" Q", INVALID, 0},
    // short codes and module codes
    {"gl", EXIT, 2},
    {"GL", EXIT, 2},
    {"GLOBAL", EXIT, 2},
    {"vdgl", EXIT, 2},
    {"VDG", INVALID, 0},
    {"G", INVALID, 0},
    {"ap", EXIT, 3},
    {"VDAP", EXIT, 3},
    {"vdfa", EXIT, 13},
    {"ta", EXIT, 14},
    {"data", EXIT, 14},
    {"DA", INVALID, 0},
    {"vdglx", EXIT, 2},
    {"vdgx", INVALID, 0},
    // installation and utilities
    {"ut", EXIT, 1},
    {"UTIL", EXIT, 1},
    {"99", EXIT, 1},
    {"099", EXIT, 1},
    // numbers
    {"1", EXIT, 2},
    {"13", EXIT, 14},
    {"14", INVALID, 0},
    {"0", INVALID, 0},
    {"-1", INVALID, 0},
    {"98", INVALID, 0},
    {"+5", EXIT, 6},
    {"10x", EXIT, 11},
    {"\t7", EXIT, 8},
    // only four characters count
    {"   10", EXIT, 2},
    {"00013", EXIT, 2},
    {"1234", INVALID, 0},
    {"0099", EXIT, 1},
    {"00099", EXIT, 10},
    // help
    {"#", HELP, 0},
    {"#5", HELP, 0},
    {" #", INVALID, 0},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// AnswerCase.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << '"' << printable(c.line) << '"'; }

class MenuAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(MenuAnswers, MapToChoice) {
    const AnswerCase& c = GetParam();
    // The zeroed buffer ends the copied answer, so a row may hold at most 80 characters.
    char line[81] = {};
    std::memcpy(line, c.line.data(), c.line.size());
    const MenuChoice choice = menu_choice(line);
    EXPECT_EQ(choice.kind, c.kind) << "answer \"" << printable(c.line) << "\"";
    if (c.kind == EXIT) {
        EXPECT_EQ(choice.status, c.status) << "answer \"" << printable(c.line) << "\"";
    }
}

// A case is named after its answer: letters and digits as typed, every other
// key by a name, so that "ctest -R" can pick one.
std::string case_name(const std::string& line) {
    if (line.empty()) return "Empty";
    std::string name = "Answer";
    for (unsigned char c : line) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            name += static_cast<char>(c);
        } else if (c == ' ') {
            name += "Space";
        } else if (c == '\t') {
            name += "Tab";
        } else if (c == '#') {
            name += "Hash";
        } else if (c == '+') {
            name += "Plus";
        } else if (c == '-') {
            name += "Minus";
        } else {
            // Expects a control byte from 1 to 26, which becomes a letter: 26 gives CtrlZ. Other
            // punctuation needs a branch of its own, as test names may hold only letters, digits
            // and underscores.
            name += "Ctrl" + std::string(1, static_cast<char>(c + 64));
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Table, MenuAnswers, ::testing::ValuesIn(answer_cases),
                         [](const auto& info) { return case_name(info.param.line); });

}  // namespace
