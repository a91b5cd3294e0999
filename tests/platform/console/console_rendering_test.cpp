// Console bytes on a terminal: which bytes keep their effect and how the
// others appear, when the locale counts as UTF-8, and the output buffer's
// writes and the line ending handed back at the end.
#include "platform/console/console_rendering.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/console/console_locale.h"
#include "platform/console/console_output.h"

namespace {

std::string rendered(ConsoleRendering rendering, unsigned char byte) {
    unsigned char out[CONSOLE_RENDERED_MAX];
    const int length = console_render_byte(rendering, byte, out);
    return std::string(reinterpret_cast<const char*>(out), static_cast<size_t>(length));
}

bool keeps_its_effect(int byte) {
    return byte == '\r' || byte == '\n' || byte == '\a' || byte == '\b' || byte == '\t';
}

struct RenderCase {
    unsigned char byte;
    const char* utf8;
    const char* ascii;
};

TEST(ConsoleRendering, ShowsBytesAsTheDosScreenDoes) {
    const RenderCase cases[] = {
        {'\r', "\r", "\r"},   {'\n', "\n", "\n"},       {'\a', "\a", "\a"},
        {'\b', "\b", "\b"},   {'\t', "\t", "\t"},       {'A', "A", "A"},
        {'~', "~", "~"},      {0x00, " ", " "},         {0x05, "♣", "?"},
        {0x0B, "♂", "?"},     {0x0C, "♀", "?"},         {0x1B, "←", "?"},
        {0x7F, "⌂", "?"},     {0x80, "Ç", "?"},         {0x84, "ä", "?"},
        {0x9B, "¢", "?"},     {0xC9, "╔", "?"},         {0xFF, "\u00a0", "?"},
    };
    for (const RenderCase& c : cases) {
        EXPECT_EQ(rendered(CONSOLE_GLYPHS_UTF8, c.byte), c.utf8) << int{c.byte};
        EXPECT_EQ(rendered(CONSOLE_GLYPHS_ASCII, c.byte), c.ascii) << int{c.byte};
    }
}

// The code point of a UTF-8 text of one character, or -1.
long single_code_point(const std::string& text) {
    const auto* b = reinterpret_cast<const unsigned char*>(text.data());
    if (text.size() == 1 && b[0] < 0x80) return b[0];
    if (text.size() == 2 && (b[0] & 0xE0) == 0xC0 && (b[1] & 0xC0) == 0x80) {
        return ((b[0] & 0x1F) << 6) | (b[1] & 0x3F);
    }
    if (text.size() == 3 && (b[0] & 0xF0) == 0xE0 && (b[1] & 0xC0) == 0x80 &&
        (b[2] & 0xC0) == 0x80) {
        return ((b[0] & 0x0F) << 12) | ((b[1] & 0x3F) << 6) | (b[2] & 0x3F);
    }
    return -1;
}

bool is_control(long code_point) {
    return code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0);
}

// Nothing a program writes reaches a terminal as a control, C0 or C1,
// except the five that keep their effect.
TEST(ConsoleRendering, NoOtherByteActsAsAControl) {
    for (int byte = 0; byte < 256; ++byte) {
        if (keeps_its_effect(byte)) continue;
        const long glyph = single_code_point(rendered(CONSOLE_GLYPHS_UTF8, static_cast<unsigned char>(byte)));
        EXPECT_GE(glyph, 0) << byte;
        EXPECT_FALSE(is_control(glyph)) << byte;
        const std::string ascii = rendered(CONSOLE_GLYPHS_ASCII, static_cast<unsigned char>(byte));
        ASSERT_EQ(ascii.size(), 1u);
        EXPECT_TRUE(ascii[0] >= 0x20 && ascii[0] < 0x7F) << byte;
    }
}

TEST(ConsoleRendering, AsWrittenChangesNothing) {
    for (int byte = 0; byte < 256; ++byte) {
        EXPECT_EQ(rendered(CONSOLE_BYTES_AS_WRITTEN, static_cast<unsigned char>(byte)),
                  std::string(1, static_cast<char>(byte)));
    }
}

struct LocaleCase {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    bool utf8;
};

TEST(ConsoleLocale, TheFirstSetVariableNamesTheCodeset) {
    const LocaleCase cases[] = {
        {"C.UTF-8", nullptr, nullptr, true},
        {"en_US.utf8", nullptr, nullptr, true},
        {"de_DE.UTF-8@euro", nullptr, nullptr, true},
        {"en_GB.Utf-8", nullptr, nullptr, true},
        {"C", nullptr, nullptr, false},
        {"POSIX", nullptr, nullptr, false},
        {"en_US.ISO-8859-1", nullptr, nullptr, false},
        {"UTF-8", nullptr, nullptr, false},  // no codeset without a dot
        {"en_US.utf", nullptr, nullptr, false},
        {"en_US.utf-88", nullptr, nullptr, false},
        {"en_US.UTF-16", nullptr, nullptr, false},
        {"C", "en_US.UTF-8", "en_US.UTF-8", false},
        {"", "en_US.UTF-8", "C", true},
        {nullptr, "C", "C.UTF-8", false},
        {nullptr, "", "C.UTF-8", true},
        {nullptr, nullptr, nullptr, false},
    };
    for (const LocaleCase& c : cases) {
        EXPECT_EQ(locale_names_utf8(c.lc_all, c.lc_ctype, c.lang), c.utf8)
            << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

// What a child process writes to its standard output (a pipe) with the
// console output set up as given. The child's own copy of the output
// state is used, so that the cases do not meet.
std::string output_of(ConsoleRendering rendering, const std::function<void()>& steps) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return "pipe failed";
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipe_ends[1], STDOUT_FILENO);
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        console_output_set_rendering(rendering);
        steps();
        _exit(0);
    }
    close(pipe_ends[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<size_t>(n));
    }
    close(pipe_ends[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return output;
}

void put(const std::string& bytes) {
    for (unsigned char byte : bytes) console_output_put(byte);
}

// A byte may take three bytes on the terminal; a page of them is written
// whole, however the buffer fills.
TEST(ConsoleOutput, GlyphsLongerThanTheirBytesAreAllWritten) {
    const std::string written = output_of(CONSOLE_GLYPHS_UTF8, [] {
        put(std::string(5000, '\xC9'));
        console_output_flush();
    });
    std::string expected;
    for (int i = 0; i < 5000; ++i) expected += "╔";
    EXPECT_EQ(written, expected);
}

struct HandBackCase {
    const char* name;
    ConsoleRendering rendering;
    std::string flushed;    // written to the screen
    std::string collected;  // still in the buffer at the end
    std::string expected;
};

// At the end, an open last line is ended once; bytes that never reached
// the screen (a signal ends the program) do not count.
TEST(ConsoleOutput, HandBackEndsAnOpenLastLineOnce) {
    const HandBackCase cases[] = {
        {"OpenLine", CONSOLE_GLYPHS_UTF8, "#:2", "", "#:2\r\n"},
        {"AfterCarriageReturn", CONSOLE_GLYPHS_UTF8, "#:2\r", "", "#:2\r\r\n"},
        {"EndedLine", CONSOLE_GLYPHS_UTF8, "done\r\n", "", "done\r\n"},
        {"NothingWritten", CONSOLE_GLYPHS_UTF8, "", "", ""},
        {"GlyphLast", CONSOLE_GLYPHS_UTF8, "\r\n\x1b", "", "\r\n←\r\n"},
        {"AsciiGlyphs", CONSOLE_GLYPHS_ASCII, "\x84", "", "?\r\n"},
        {"OnlyWhatReachedTheScreen", CONSOLE_GLYPHS_UTF8, "done\r\n", "x", "done\r\n"},
        {"NotOnAPipeOrAFile", CONSOLE_BYTES_AS_WRITTEN, "#:2", "", "#:2"},
    };
    for (const HandBackCase& c : cases) {
        const std::string written = output_of(c.rendering, [&c] {
            put(c.flushed);
            console_output_flush();
            put(c.collected);
            console_output_hand_back();
            console_output_hand_back();
        });
        EXPECT_EQ(written, c.expected) << c.name;
    }
}

}  // namespace
