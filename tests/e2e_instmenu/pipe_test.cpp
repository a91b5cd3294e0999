// instmenu driven through a pipe, as the installation procedure's scripts
// drive it: every byte a key, exact console bytes and exit statuses.
#include <gtest/gtest.h>

#include <string>

#include "menu_screen.h"

namespace {

const std::string HELP = HELP_MESSAGE;
const std::string INVALID = INVALID_MESSAGE;

class PipedAnswers : public ::testing::TestWithParam<MenuRunCase> {};

TEST_P(PipedAnswers, EndWithTheirStatusAndExactScreens) {
    expect_menu_run(instmenu_run(""), GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Choices, PipedAnswers,
    ::testing::Values(
        MenuRunCase{"Number", "5\r", 6, "<menu>5\r"},
        MenuRunCase{"LastModule", "13\r", 14, "<menu>13\r"},
        MenuRunCase{"Utilities", "99\r", 1, "<menu>99\r"},
        MenuRunCase{"UtilitiesByCode", "util\r", 1, "<menu>util\r"},
        MenuRunCase{"ShortCode", "gl\r", 2, "<menu>gl\r"},
        MenuRunCase{"ModuleCode", "vdgl\r", 2, "<menu>vdgl\r"},
        MenuRunCase{"SampleData", "data\r", 14, "<menu>data\r"},
        MenuRunCase{"SignedNumber", "+5\r", 6, "<menu>+5\r"},
        MenuRunCase{"OnlyFourCharactersCount", "00013\r", 2, "<menu>00013\r"},
        MenuRunCase{"LeadingBlanks", "   10\r", 2, "<menu>   10\r"},
        // Echoed as a line ends, the cursor at the left.
        MenuRunCase{"LineFeedEndsTheLine", "7\n", 8, "<menu>7\r\n"},
        MenuRunCase{"BackspaceEdits", "12\b3\r", 14, "<menu>12\b \b3\r"},
        MenuRunCase{"DeleteIsNotTranslated", "12\x7f\r", 13, "<menu>12\x7f\r"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Quit, PipedAnswers,
    ::testing::Values(
        MenuRunCase{"LowerQ", "q\r", 15, "<menu>q\r"},
        MenuRunCase{"Word", "quit\r", 15, "<menu>quit\r"},
        MenuRunCase{"ControlZFirst", "\x1a" "5\r", 15, "<menu>\x1a" "5\r"},
        MenuRunCase{"ControlCIsAnOrdinaryKey", "\x03\r\rq\r", 15,
                   "<menu>\x03\r" + INVALID + "\r<menu>q\r"}),
    [](const auto& info) { return std::string(info.param.name); });

// Messages wait for a line, ignore it (even a quit) and draw the menu again.
INSTANTIATE_TEST_SUITE_P(
    Messages, PipedAnswers,
    ::testing::Values(
        MenuRunCase{"EmptyLine", "\r\r1\r", 2, "<menu>\r" + INVALID + "\r<menu>1\r"},
        MenuRunCase{"OutOfRange", "14\rQ\r5\r", 6, "<menu>14\r" + INVALID + "Q\r<menu>5\r"},
        MenuRunCase{"BlankBeforeQ", " q\r\x1a\r9\r", 10,
                   "<menu> q\r" + INVALID + "\x1a\r<menu>9\r"},
        MenuRunCase{"ControlDOnEmptyLine", "\x04\r3\r", 4, "<menu>\x04" + INVALID + "\r<menu>3\r"},
        MenuRunCase{"Help", "#\r\r2\r", 3, "<menu>#\r" + HELP + "\r<menu>2\r"},
        MenuRunCase{"HelpThenInvalid", "#5\rx\rDA\r\rta\r", 14,
                   "<menu>#5\r" + HELP + "x\r<menu>DA\r" + INVALID + "\r<menu>ta\r"}),
    [](const auto& info) { return std::string(info.param.name); });

// The end of input quits at once, whatever the program was waiting for,
// and nothing more is written.
INSTANTIATE_TEST_SUITE_P(
    EndOfInput, PipedAnswers,
    ::testing::Values(
        MenuRunCase{"NothingTyped", "", 15, "<menu>"},
        MenuRunCase{"InsideALine", "5", 15, "<menu>5"},
        MenuRunCase{"DuringTheWait", "x\r", 15, "<menu>x\r" + INVALID},
        MenuRunCase{"DuringTheWaitAfterTyping", "x\rab", 15, "<menu>x\r" + INVALID + "ab"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PipedInput, EndOfInputQuitsWithoutDelay) {
    RunOptions options = instmenu_run("");
    options.timeout_ms = 2000;
    const RunResult result = run_program(options);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_status, 15);
}

// A reader that cannot keep up, or that goes away early, changes neither
// the bytes that reach it nor the program's exit status.
TEST(PipedInput, AwkwardReadersKeepTheBytesAndTheStatus) {
    std::string keys;
    std::string screens;
    for (int i = 0; i < 30; ++i) {
        keys += "x\r\r";
        screens += "<menu>x\r" + INVALID + "\r";
    }
    keys += "q\r";
    screens += "<menu>q\r";
    const std::string expected = expand_screens(screens);

    RunOptions full_pipe = instmenu_run(keys);
    full_pipe.nonblocking_output = true;
    RunResult result = run_program(full_pipe);
    EXPECT_EQ(result.exit_status, 15);
    EXPECT_TRUE(same_bytes(expected, result.output));

    RunOptions early_quitter = instmenu_run(keys);
    early_quitter.read_at_most = 100;
    result = run_program(early_quitter);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exit_status, 15);
    EXPECT_EQ(result.output, expected.substr(0, 100));
}

// A line far longer than any answer: the program keeps what fits, the
// answer is judged by its first four characters, and the menu goes on
// working afterwards.
TEST(PipedInput, AVeryLongLineIsHarmless) {
    struct LongLineCase {
        std::string input;
        int status;
    };
    const LongLineCase cases[] = {
        {"5" + std::string(4999, 'x') + "\r", 6},
        {std::string(5000, 'x') + "\r\r3\r", 4},
        {std::string(5000, '\x1a') + "\r", 15},
    };
    for (const LongLineCase& c : cases) {
        const RunResult result = run_program(instmenu_run(c.input));
        EXPECT_EQ(result.exit_status, c.status);
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.output.compare(0, menu_screen().size(), menu_screen()), 0);
        // What the editor does with keys beyond its buffer is its own
        // affair, but the line still ends where Enter was typed.
        EXPECT_LT(result.output.size(), 3 * menu_screen().size() + 5200);
    }
}

TEST(MenuScreen, TitleAndPromptAreExact) {
    const RunResult result = run_program(instmenu_run("q\r"));
    const std::string& out = result.output;
    ASSERT_EQ(out.size(), menu_screen().size() + 2);
    EXPECT_TRUE(same_bytes(menu_title(), out.substr(0, menu_title().size())));
    EXPECT_TRUE(same_bytes(menu_prompt() + "q\r",
                           out.substr(out.size() - menu_prompt().size() - 2)));
}

// Each banner line is 79 columns and a line break: the frame at columns 1,
// 53 and 79, the logo panel in 2-52 and the menu texts in 54-78.
TEST(MenuScreen, BannerHasTheFramedLayout) {
    const std::string menu_texts[BANNER_LINES] = {
        " 1=General Ledger", " 2=Accounts Payable", " 3=Payroll", " 4=Accounts Receivable",
        " 5=Inventory Control", " 6=Purchase Orders", " 7=Point of Sale", " 8=Billing",
        " 9=Order Entry", "10=Work in Process", "11=Customer Information", "12=Fixed Assets",
        "13=Sample Data Files", std::string(25, '-'), "99=Installation/Utilities", "", "",
        "", ""};
    const std::string block = menu_banner_block();
    ASSERT_EQ(block.size(), BANNER_LINES * BANNER_LINE_BYTES);
    for (int i = 0; i < BANNER_LINES; ++i) {
        SCOPED_TRACE("banner line " + std::to_string(i + 1));
        const std::string line = block.substr(i * BANNER_LINE_BYTES, BANNER_LINE_BYTES);
        EXPECT_EQ(line.substr(79), "\r\n");
        EXPECT_EQ(line[0], ':');
        EXPECT_EQ(line[52], ':');
        EXPECT_EQ(line[78], ':');
        std::string menu_text = menu_texts[i];
        menu_text.resize(25, ' ');
        EXPECT_EQ(line.substr(53, 25), menu_text);
        const std::string panel = line.substr(1, 51);
        if (i == 0 || i == 16 || i == 17) {
            EXPECT_EQ(panel, std::string(51, ' '));
        } else if (i < 16) {
            EXPECT_EQ(panel.find_first_not_of("._:\\ "), std::string::npos) << panel;
        }
    }
}

// Line 19 carries the product's notice: five blanks, then printable text.
TEST(MenuScreen, NoticeLineIsIndentedPrintableText) {
    const std::string panel = menu_banner_block().substr(18 * BANNER_LINE_BYTES + 1, 51);
    EXPECT_EQ(panel.substr(0, 5), "     ");
    EXPECT_NE(panel[5], ' ');
    for (char c : panel) EXPECT_TRUE(c >= 32 && c < 127) << int{c};
}

}  // namespace
