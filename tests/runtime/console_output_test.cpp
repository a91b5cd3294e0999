/*
 * Checks the two destinations of formatted text. Console output goes through ScriptedConsole,
 * which records the bytes and shows a line feed becoming CR LF; buffer output is compared byte for
 * byte, untranslated and ended by a NUL. In both, the returned count covers the characters
 * formatted, not the extra CR or the NUL.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "runtime/console.h"
#include "scripted_console.h"

namespace {

TEST(ConsoleOutput, LineFeedReachesTheConsoleAsCrLfButCountsOnce) {
    const ScriptedConsole console;
    EXPECT_EQ(con_print("a\nb%d\n", 5), 5);
    EXPECT_EQ(ScriptedConsole::written(), "a\r\nb5\r\n");
}

TEST(ConsoleOutput, RepeatedLineFeedsClearTheScreen) {
    const ScriptedConsole console;
    // The width is the repeat count for r: 26 line feeds count as 26 although 52 bytes reach the
    // console.
    EXPECT_EQ(con_print("%26r", '\n'), 26);
    std::string expected;
    for (int i = 0; i < 26; ++i) expected += "\r\n";
    EXPECT_EQ(ScriptedConsole::written(), expected);
}

TEST(ConsoleOutput, PutCharTranslatesOnlyTheLineFeed) {
    const struct {
        int ch;
        std::string bytes;
    } cases[] = {
        {'\n', "\r\n"}, {0x10A, "\r\n"}, {'\r', "\r"}, {'A', "A"}, {0x141, "A"}, {0, std::string(1, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ch);
        // The record is static, so a new console for each case is what empties it.
        const ScriptedConsole console;
        con_put_char(c.ch);
        EXPECT_EQ(ScriptedConsole::written(), c.bytes);
    }
}

TEST(BufferOutput, StoresTheTextUnchangedWithANulThatIsNotCounted) {
    const struct {
        const char* format;
        int number;
        std::string stored;  // including the NUL
    } cases[] = {
        {"a\nb%d\n", 5, std::string("a\nb5\n", 5) + '\0'},
        {"%02d", 7, std::string("07") + '\0'},
        {"", 0, std::string(1, '\0')},
        {"x%c", 0, std::string("x") + '\0'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        char buffer[32];
        // The filler makes a write beyond the NUL visible.
        std::memset(buffer, '#', sizeof buffer);
        const int count = buf_print(buffer, c.format, c.number);
        EXPECT_EQ(count, static_cast<int>(c.stored.size()) - 1);
        EXPECT_EQ(std::string(buffer, c.stored.size()), c.stored);
        EXPECT_EQ(buffer[c.stored.size()], '#') << "wrote past the NUL";
    }
}

TEST(BufferOutput, BufferCallsDoNotDisturbEachOther) {
    // Screen lines are built column by column from several buf_print calls.
    char line[32] = {};
    const int first = buf_print(line, "%-5s", "ab");
    // The first call returns 5, so this one starts on its NUL and overwrites it.
    const int second = buf_print(line + first, "%2d:", 7);
    EXPECT_EQ(std::string(line), "ab    7:");
    EXPECT_EQ(second, 3);
}

}  // namespace
