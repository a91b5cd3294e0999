/*
 * Scripted keys go through line_input and key_wait, and the tests compare the return value, the
 * stored text, the echoed bytes and the keys left unread. A ScriptedConsole must exist before the
 * call under test, because it swaps the host's console functions for its own. Its keys and
 * recording are static, so one console is in use at a time and each new one starts them afresh.
 * Running out of keys ends the process, so those tests run in a death test's child.
 */
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/console.h"
#include "scripted_console.h"

namespace {

using namespace std::string_literals;

// Erasing one key on the screen takes three bytes: step back, overwrite with a blank, step back
// again. Control-x after "123" therefore echoes this string three times.
const std::string erase = "\b \b";

struct LineCase {
    const char* name;
    std::string keys;
    int size;
    std::string echoed;
    std::string stored;
    bool returns_null;
    std::string unread;  // keys left for the next read
};

// The size counts the terminating NUL: with 4, "abcdef" is stored and echoed as "abc", and with 1
// no key fits. Bytes lose their top bit, so 0xb1 is '1', 0x8d is Enter and 0x80 becomes the NUL
// that starts a function key. Keys holding a NUL need the s suffix, or the string would end there.
const std::vector<LineCase> line_cases = {
    {"enter on an empty line", "\r", 27, "\r", "", false, ""},
    {"control-d on an empty line", "\x04", 27, "\x04", "", true, ""},
    {"control-d after text", "12\x04", 27, "12\x04", "12", false, ""},
    {"line feed ends the line, echoed as a line ends", "7\n", 27, "7\r\n", "7", false, ""},
    {"backspace edits", "12\b3\r", 27, "12" + erase + "3\r", "13", false, ""},
    {"backspace on an empty line", "\b\r", 27, "\r", "", false, ""},
    {"control-x erases the line", "123\x18" "45\r", 27, "123" + erase + erase + erase + "45\r",
     "45", false, ""},
    {"control-z is an ordinary key", "\x1a\r", 27, "\x1a\r", "\x1a", false, ""},
    {"other control keys are stored", "\t\x1b\x07\x03\r", 27, "\t\x1b\x07\x03\r",
     "\t\x1b\x07\x03", false, ""},
    {"function key ends the line", "12\0;"s, 27, "12", "12", false, ";"},
    {"nul key on an empty line", "\0"s, 27, "", "", false, ""},
    {"bytes above 127 fold", "\xb1\xb2\x8d", 27, "12\r", "12", false, ""},
    {"byte 128 is a function key", "5\x80;", 27, "5", "5", false, ";"},
    {"key past the end is dropped", "abcdef\r", 4, "abc\r", "abc", false, ""},
    {"room again after backspace", "abc\bd\r", 3, "ab" + erase + "d\r", "ad", false, ""},
    {"no room at all", "ab\r", 1, "\r", "", false, ""},
    {"5000 keys", std::string(5000, '7') + "\r", 27, std::string(26, '7') + "\r",
     std::string(26, '7'), false, ""},
};

TEST(LineInput, EditsTheLineAsTheKeysSay) {
    for (const LineCase& c : line_cases) {
        SCOPED_TRACE(c.name);
        const ScriptedConsole console(c.keys);
        // Old contents are irrelevant; the guard bytes past size must stay.
        std::vector<char> buffer(static_cast<std::size_t>(c.size) + 8, 'X');
        char* result = line_input(buffer.data(), c.size);
        EXPECT_EQ(result, c.returns_null ? nullptr : buffer.data());
        // The buffer starts without a NUL, so this also relies on line_input ending the text, even
        // when it returns null.
        EXPECT_EQ(std::string(buffer.data()), c.stored);
        EXPECT_EQ(ScriptedConsole::written(), c.echoed);
        EXPECT_EQ(ScriptedConsole::unread(), c.unread);
        for (std::size_t i = static_cast<std::size_t>(c.size); i < buffer.size(); ++i) {
            EXPECT_EQ(buffer[i], 'X') << "stored past the buffer at " << i;
        }
    }
}

// The NUL ends the first line without an echo, so the recording has one "\r" for two lines.
TEST(LineInput, SecondCodeOfAFunctionKeyStartsTheNextLine) {
    const ScriptedConsole console("12\0;5\r"s);
    char first[8];
    char second[8];
    line_input(first, sizeof first);
    line_input(second, sizeof second);
    EXPECT_EQ(std::string(first), "12");
    EXPECT_EQ(std::string(second), ";5");
    EXPECT_EQ(ScriptedConsole::written(), "12;5\r");
}

TEST(LineInput, WithoutABufferKeysAreReadButNothingIsStored) {
    {
        const ScriptedConsole console("ab\r");
        EXPECT_EQ(line_input(nullptr, 10), nullptr);
        EXPECT_EQ(ScriptedConsole::written(), "\r");
    }
    {
        const ScriptedConsole console("ab\r");
        // With size 0 even the terminator must not be written.
        char untouched = 'X';
        EXPECT_EQ(line_input(&untouched, 0), &untouched);
        EXPECT_EQ(untouched, 'X');
        EXPECT_EQ(ScriptedConsole::written(), "\r");
    }
}

// 0xC1 & 0x7F is 0x41, 'A'. An echo flag of 0x100 has a zero low byte and stays silent, while
// 0x1FF echoes.
TEST(KeyWait, MasksToSevenBitsAndEchoesOnTheLowByteOfTheFlag) {
    const struct {
        int byte;
        int echo;
        int key;
        std::string echoed;
    } cases[] = {
        {'A', 0, 'A', ""},       {'A', 1, 'A', "A"},      {'A', 0x100, 'A', ""},
        {0xC1, 0, 'A', ""},      {0xFF, 0x1FF, 0x7F, "\x7f"}, {0x80, 1, 0, std::string(1, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.byte);
        const ScriptedConsole console(std::string(1, static_cast<char>(c.byte)));
        EXPECT_EQ(key_wait(c.echo), c.key);
        EXPECT_EQ(ScriptedConsole::written(), c.echoed);
    }
}

class EndOfInput : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    void TearDown() override { set_end_of_input_action(nullptr); }
};

// No Enter follows "12", so the third read meets the end of input; status 15 can only come from
// the action.
TEST_F(EndOfInput, RunsTheProgramsQuitAction) {
    EXPECT_EXIT(
        {
            const ScriptedConsole console("12");
            set_end_of_input_action([] { std::_Exit(15); });
            char line[8];
            line_input(line, sizeof line);
        },
        ::testing::ExitedWithCode(15), "");
}

TEST_F(EndOfInput, EndsWithStatusZeroWhenTheActionReturns) {
    EXPECT_EXIT(
        {
            const ScriptedConsole console;
            set_end_of_input_action([] { std::fputs("action ran", stderr); });
            key_wait(0);
        },
        ::testing::ExitedWithCode(0), "action ran");
}

TEST_F(EndOfInput, EndsWithStatusZeroWithoutAnAction) {
    EXPECT_EXIT(
        {
            const ScriptedConsole console;
            key_wait(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
