// The screen the console keeps for drawing it again: where the cursor goes,
// what scrolls, and the drawing itself.
#include <string>

#include <gtest/gtest.h>

#include "platform/console/console_screen.h"

namespace {

std::string drawn_after(const std::string& bytes) {
    console_screen_clear();
    for (unsigned char c : bytes) console_screen_put(c);
    unsigned char out[CONSOLE_SCREEN_DRAWING_MAX];
    const size_t length = console_screen_draw(CONSOLE_BYTES_AS_WRITTEN, out);
    std::string drawing(reinterpret_cast<const char*>(out), length);
    const std::string clear = [] {
        std::string breaks;
        for (int row = 0; row < CONSOLE_SCREEN_ROWS; ++row) breaks += "\r\n";
        return breaks;
    }();
    EXPECT_EQ(drawing.rfind(clear, 0), 0u) << "the drawing does not clear the screen first";
    return drawing.substr(clear.size());
}

struct ScreenCase {
    const char* name;
    std::string written;
    std::string drawn;  // after the line breaks that clear the screen
};
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class ConsoleScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ConsoleScreen, IsDrawnAgainAsItStands) { EXPECT_EQ(drawn_after(GetParam().written), GetParam().drawn); }

const std::string k80(80, '-');

INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleScreen,
    ::testing::Values(
        ScreenCase{"CursorAfterThePrompt", "Menu\r\nSelect- Quit,#:", "Menu\r\nSelect- Quit,#:"},
        ScreenCase{"TrailingBlanksOfARowLeftOut", "a   \r\nb", "a\r\nb"},
        ScreenCase{"BlanksBeforeTheCursorKept", "a\r\nQ:  ", "a\r\nQ:  "},
        // A full row and then CR LF is one row, as on a terminal.
        ScreenCase{"FullRowThenLineBreak", k80 + "\r\nx", k80 + "\r\nx"},
        ScreenCase{"PastTheLastColumnWraps", k80 + "y", k80 + "\r\ny"},
        ScreenCase{"BackspaceAndOverwrite", "ab\bc", "ac"},
        ScreenCase{"BackspaceFromPastTheLastColumn", k80 + "\bz", k80.substr(0, 78) + "z-\b"},
        // The cursor goes back to where it stood, over what follows it.
        ScreenCase{"CarriageReturnOverwrites", "abc\rX", "Xbc\b\b"},
        ScreenCase{"BlanksAfterTheCursorLeftOut", "ab  \r", "ab\b\b"},
        ScreenCase{"TabToTheNextStop", "a\tb", "a       b"},
        ScreenCase{"BellDrawsNothing", "a\ab", "ab"},
        ScreenCase{"ControlBytesAreCells", "a\x01\x1b" "b", "a\x01\x1b" "b"}),
    [](const auto& info) { return std::string(info.param.name); });

// Lines past the 25th scroll the first ones away.
TEST(ConsoleScreenScrolling, KeepsTheLast25Rows) {
    std::string written;
    for (int i = 0; i < 30; ++i) written += "row " + std::to_string(i) + "\r\n";
    written += "prompt:";
    std::string drawn;
    for (int i = 6; i < 30; ++i) drawn += "row " + std::to_string(i) + "\r\n";
    drawn += "prompt:";
    EXPECT_EQ(drawn_after(written), drawn);
}

}  // namespace
