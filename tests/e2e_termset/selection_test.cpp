// Picking a terminal by number, the custom-terminal advice, the invalid
// entries and the ways to quit.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit_files.h"
#include "kit_run.h"
#include "kit_screen.h"

namespace kit {
namespace {

// Gives the program a whole session of typed keys in one string and compares everything it prints
// with a transcript built from the catalog names. Each run gets a fresh Kit: the data files go in
// first, run follows, then the output and in most tests the exit status and CONFIGUR.DAT are
// checked. Echoed keys are part of the transcript, so the typed string and the expected text have
// to change together. Selecting and quitting are tried on both builds; the other tests use the
// multiuser build, whose transcript starts directly with the first screen.
const std::string kVersion = "01.00";
const Build kBothBuilds[] = {Build::pc, Build::multiuser};

// Entries are counted from 1 here, as on the screen, so the name of entry chosen is names[chosen -
// 1]. The fields rolls and first_shown must agree: one "R\r" moves the first entry shown from 1 to
// 48.
struct SelectionCase {
    const char* name;
    std::vector<std::string> names;
    std::string rolls;        // R lines typed before the choice
    std::string choice;       // the answer line, without its Enter
    int chosen;               // the entry it selects
    long first_shown;         // page on the screen around the choice
};
// GoogleTest finds PrintTo through the namespace of its argument, so it has to stay beside the
// struct. Without it a failure would show the case as raw bytes.
void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.name; }

class Selection : public ::testing::TestWithParam<SelectionCase> {};

// The chosen definition goes byte for byte into all 32 console records; the
// header and the spare records stay as they were; the same page comes back
// with the new name in the status line.
TEST_P(Selection, WritesTheDefinitionToEveryConsoleRecord) {
    const SelectionCase& c = GetParam();
    const std::string catalog_file = catalog(c.names);
    const std::string before = marked_configuration(definition("Old Terminal", 99));
    for (Build build : kBothBuilds) {
        SCOPED_TRACE(build_name(build));
        // The run rewrites CONFIGUR.DAT, so each build needs its own Kit; a shared one would start
        // the second build with the new terminal already in place.
        Kit kit;
        kit.put("SCRNDEF.DAT", catalog_file);
        kit.put("CONFIGUR.DAT", before);
        const RunResult result = kit.run(build, c.rolls + c.choice + "\rQ\r");

        const long count = static_cast<long>(c.names.size());
        // A page holds at most 47 entries and both ends are inclusive. With 50 names and
        // first_shown 48, 48 + 46 is 94, cut to 50, so the page lists entries 48 to 50.
        const auto shown = page(c.names, c.first_shown, std::min(c.first_shown + 46, count));
        std::string expected = prelude(build);
        // Each roll is two characters, the letter and its Enter, so half the length is the number
        // of rolls. Every pass expects the first page, which is right for no roll or one; a case
        // with more rolls would need the later pages here.
        for (std::size_t i = 0; i < c.rolls.size() / 2; ++i)
            expected += screen(&kVersion, page(c.names, 1, std::min(47L, count)), "Old Terminal") + "R\r";
        expected += screen(&kVersion, shown, "Old Terminal") + c.choice + "\r";
        // The status line has room for 22 characters of the name, hence the cut.
        expected += screen(&kVersion, shown, c.names[c.chosen - 1].substr(0, 22)) + "Q\r";
        EXPECT_TRUE(same_bytes(expected, result.output));
        EXPECT_EQ(result.exit_status, 0);

        const std::string after = kit.get("CONFIGUR.DAT");
        // Stops the test on a wrong length, since the comparisons below cut both files into
        // records at the same offsets.
        ASSERT_EQ(after.size(), before.size());
        EXPECT_TRUE(same_bytes(record(before, 0), record(after, 0))) << "header rewritten";
        // Record 0 of the catalog is its header, so entry n is record n and chosen needs no
        // adjustment, unlike the index into names.
        for (int n = 1; n <= kConsoleRecords; ++n)
            EXPECT_TRUE(same_bytes(record(catalog_file, c.chosen), record(after, n))) << "record " << n;
        for (int n = kConsoleRecords + 1; n < kConfigRecords; ++n)
            EXPECT_TRUE(same_bytes(record(before, n), record(after, n))) << "record " << n;
    }
}

const std::vector<std::string> kFive = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon"};

// The number is read with leading blanks and zeros skipped and ends at the first non-digit, so "
// \t03" gives 3 and "4th" gives 4. It is kept in 16 bits: 65538 - 65536 = 2 selects Beta. The case
// names become test names, so they must be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Choices, Selection,
    ::testing::Values(
        SelectionCase{"FirstEntry", kFive, "", "1", 1, 1},
        SelectionCase{"LastEntry", kFive, "", "5", 5, 1},
        SelectionCase{"BlanksAndZerosBeforeTheNumber", kFive, "", " \t03", 3, 1},
        SelectionCase{"LettersAfterTheNumber", kFive, "", "4th", 4, 1},
        SelectionCase{"SixteenBitWrap", kFive, "", "65538", 2, 1},
        SelectionCase{"OnTheSecondPage", numbered_names(50), "R\r", "49", 49, 48},
        SelectionCase{"NameWithoutPrintableStart", {"Alpha", "\x01Odd One"}, "", "2", 2, 1},
        SelectionCase{"FullLengthName", {"ABCDEFGHIJKLMNOPQRSTUV"}, "", "1", 1, 1},
        SelectionCase{"NameWithBytesAbove127", {"Alpha", "Caf\xe9 \xc4\xff"}, "", "2", 2, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The line carries its own ending key because Enter is not the only one: Control-D on an empty
// line and a line feed end the answer too, and are expected back in the output as typed.
struct InvalidCase {
    const char* name;
    std::string line;   // the answer as typed, ending key included
};
void PrintTo(const InvalidCase& c, std::ostream* os) { *os << c.name; }

class InvalidEntry : public ::testing::TestWithParam<InvalidCase> {};

// Neither a command nor a choice: the message with its bell, one key (any
// key, not echoed), the same screen again; nothing is written.
TEST_P(InvalidEntry, ShowsTheMessageAndChangesNothing) {
    const InvalidCase& c = GetParam();
    const std::string before = marked_configuration(definition("Old Terminal", 99));
    Kit kit;
    kit.put("SCRNDEF.DAT", catalog(kFive));
    kit.put("CONFIGUR.DAT", before);
    const RunResult result = kit.run(Build::multiuser, c.line + "kQ\r");

    const std::string shown = screen(&kVersion, page(kFive, 1, 5), "Old Terminal");
    // A line feed that ends the answer is echoed as a line ends.
    const std::string echo = c.line == "\n" ? "\r\n" : c.line;
    EXPECT_TRUE(same_bytes(shown + echo + invalid_entry() + shown + "Q\r", result.output));
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_TRUE(same_bytes(before, kit.get("CONFIGUR.DAT")));
}

// The catalog has five entries, so 6 is the first number too high. " Q" shows that blanks are
// skipped for numbers but not for commands: Q counts only as the very first character.
INSTANTIATE_TEST_SUITE_P(
    Answers, InvalidEntry,
    ::testing::Values(InvalidCase{"AboveTheCount", "6\r"},
                      InvalidCase{"Zero", "0\r"},
                      InvalidCase{"Negative", "-1\r"},
                      InvalidCase{"EmptyLine", "\r"},
                      InvalidCase{"ControlDOnEmptyLine", "\x04"},
                      InvalidCase{"LineFeedEnded", "\n"},
                      InvalidCase{"SpaceBeforeQ", " Q\r"},
                      InvalidCase{"Letters", "abc\r"},
                      InvalidCase{"EntryBeyondTheCatalog", "100\r"}),
    [](const auto& info) { return std::string(info.param.name); });

// The answer buffer holds 26 characters; what becomes of further keys is
// free, but they must not be stored past its end.
TEST(OverlongAnswer, IsCutAndTakenAsInvalid) {
    Kit kit;
    kit.put("SCRNDEF.DAT", catalog(kFive));
    kit.put("CONFIGUR.DAT", configuration(zero_record()));
    // Sixty digits are far more than the buffer takes. The Enter still ends the answer, k
    // dismisses the message and Q quits.
    const RunResult result = kit.run(Build::multiuser, std::string(60, '7') + "\rkQ\r");
    const std::string shown = screen(&kVersion, page(kFive, 1, 5), "UNDEFINED");
    const std::string head = shown + std::string(26, '7');
    const std::string tail = "\r" + invalid_entry() + shown + "Q\r";
    EXPECT_EQ(result.exit_status, 0);
    // Output between head and tail is left unchecked, as the echo of the surplus keys is not
    // fixed. The length check keeps the two from overlapping and keeps the subtraction below from
    // wrapping around on short output.
    ASSERT_GE(result.output.size(), head.size() + tail.size());
    EXPECT_TRUE(same_bytes(head, result.output.substr(0, head.size())));
    EXPECT_TRUE(same_bytes(tail, result.output.substr(result.output.size() - tail.size())));
}

TEST(InvalidEntryWithoutCatalog, EveryNumberButTheCustomOneIsInvalid) {
    Kit kit;
    kit.put("CONFIGUR.DAT", configuration(zero_record()));
    // The second Enter is the key that dismisses the message, not an empty answer; an empty answer
    // would bring the message once more.
    const RunResult result = kit.run(Build::multiuser, "1\r\rQ\r");
    const std::string shown = screen_without_catalog("UNDEFINED");
    EXPECT_TRUE(same_bytes(shown + "1\r" + invalid_entry() + shown + "Q\r", result.output));
}

class CustomTerminal : public ::testing::TestWithParam<std::string> {};

// 99 is never an entry: the advice comes instead, also from a catalog that
// lists an entry 99, and with or without a catalog.
TEST_P(CustomTerminal, GivesTheAdviceForEveryWayOfWriting99) {
    const std::string& answer = GetParam();
    // One hundred names make 99 a real entry of the catalog, so a program that looked it up would
    // write its record and fail the check of the file.
    const std::vector<std::string> names = numbered_names(100);
    const std::string before = marked_configuration(zero_record());
    for (bool with_catalog : {true, false}) {
        SCOPED_TRACE(with_catalog ? "catalog" : "no catalog");
        Kit kit;
        if (with_catalog) kit.put("SCRNDEF.DAT", catalog(names));
        kit.put("CONFIGUR.DAT", before);
        // The blank after the Enter dismisses the advice. Were it not consumed, the next answer
        // would be " Q", which is an invalid entry and not a quit.
        const RunResult result = kit.run(Build::multiuser, answer + "\r Q\r");

        const std::string shown = with_catalog
                                      ? screen(&kVersion, page(names, 1, 47), "UNDEFINED")
                                      : screen_without_catalog("UNDEFINED");
        EXPECT_TRUE(same_bytes(shown + answer + "\r" + custom_terminal_advice() + shown + "Q\r",
                               result.output));
        EXPECT_TRUE(same_bytes(before, kit.get("CONFIGUR.DAT")));
    }
}

// 65635 is 65536 + 99 and so wraps to 99 in 16 bits. No name generator is given, because answers
// such as "+99" cannot be test names; GoogleTest numbers the cases instead.
INSTANTIATE_TEST_SUITE_P(Answers, CustomTerminal,
                         ::testing::Values("99", "099", "+99", "  99", "\t99", "99abc", "65635"));

struct QuitCase {
    const char* name;
    std::string line;
};
void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.name; }

class Quit : public ::testing::TestWithParam<QuitCase> {};

// Only the first character counts; nothing is drawn after a quit.
TEST_P(Quit, EndsAtOnceWithoutRedrawing) {
    const QuitCase& c = GetParam();
    for (Build build : kBothBuilds) {
        SCOPED_TRACE(build_name(build));
        Kit kit;
        kit.put("SCRNDEF.DAT", catalog(kFive));
        kit.put("CONFIGUR.DAT", configuration(zero_record()));
        // The "1\r" after the quitting line must stay unread. If the program went on, it would
        // select Alpha, and both the output and CONFIGUR.DAT would show it.
        const RunResult result = kit.run(build, c.line + "\r1\r");
        EXPECT_TRUE(same_bytes(prelude(build) + screen(&kVersion, page(kFive, 1, 5), "UNDEFINED") +
                                   c.line + "\r",
                               result.output));
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(kit.get("CONFIGUR.DAT"), configuration(zero_record()));
    }
}

// The literal "\x1a" "5" is split on purpose: a hex escape takes every hex digit that follows, so
// "\x1a5" would be read as one character too large for a char.
INSTANTIATE_TEST_SUITE_P(Lines, Quit,
                         ::testing::Values(QuitCase{"Capital", "Q"}, QuitCase{"Small", "q"},
                                           QuitCase{"Word", "quit now"},
                                           QuitCase{"ControlZ", "\x1a"},
                                           QuitCase{"ControlZWithMore", "\x1a" "5"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kit
