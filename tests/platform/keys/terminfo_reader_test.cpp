// The compiled terminfo reader: the key strings of real entries as the
// terminfo tools show them, the places an entry is looked for, and entries
// that are damaged or too large.
#include "platform/keys/terminfo_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "harness/process_runner.h"
#include "platform/keys/terminal_keys.h"
#include "terminal_types.h"

namespace {

// A terminfo string as infocmp writes it, decoded to its bytes.
std::string decode(const std::string& text) {
    // Copies plain characters and turns each caret or backslash sequence into one byte, so the
    // result compares directly with what the reader gives. A caret or backslash that ends the text
    // has nothing to join with and falls through to the last branch as itself.
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '^' && i + 1 < text.size()) {
            const char next = text[++i];
            // Masking with 0x1F gives the control character: ^[ is 0x5B, which becomes 0x1B. ^?
            // needs a case of its own, because its mask would give 0x1F and not the DEL it stands
            // for.
            bytes += next == '?' ? '\x7f' : static_cast<char>(next & 0x1F);
        } else if (c == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            switch (next) {
                case 'E': case 'e': bytes += '\x1b'; break;
                case 'n': case 'l': bytes += '\n'; break;
                case 'r': bytes += '\r'; break;
                case 't': bytes += '\t'; break;
                case 'b': bytes += '\b'; break;
                case 'f': bytes += '\f'; break;
                case 's': bytes += ' '; break;
                default:
                    if (next >= '0' && next <= '7') {
                        int value = next - '0';
                        // At most two more digits are taken, so a digit after a full three-digit
                        // escape stays text. For \033 the value goes 0, 3, 27; the loop also stops
                        // early at the first character that is no octal digit.
                        for (int digits = 1; digits < 3 && i + 1 < text.size() &&
                                             text[i + 1] >= '0' && text[i + 1] <= '7';
                             ++digits) {
                            value = value * 8 + (text[++i] - '0');
                        }
                        // A NUL cannot be stored; the tools write it as \200.
                        bytes += static_cast<char>(value == 0 ? 0x80 : value);
                    } else {
                        bytes += next;  // \\ \^ \, \:
                    }
            }
        } else {
            bytes += c;
        }
    }
    return bytes;
}

// Every string capability of the entry, as `infocmp -1 -x` lists it.
std::map<std::string, std::string> infocmp_strings(const std::string& name) {
    std::map<std::string, std::string> strings;
    // The name stands in single quotes for the shell. Error output is thrown away, so a type that
    // infocmp does not know ends as an empty map, which the caller must tell apart from an entry
    // without keys.
    FILE* pipe = popen(("infocmp -1 -x '" + name + "' 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return strings;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string text = line;
        if (text.empty() || text[0] != '\t') continue;  // the names line, comments
        text = text.substr(1);
        while (!text.empty() && (text.back() == '\n' || text.back() == ',')) text.pop_back();
        // Booleans have no value, numbers are written with '#' and cancelled capabilities with
        // '@', so a line without '=' holds no string. The first '=' is the separator; later ones
        // belong to the value.
        const size_t equals = text.find('=');
        if (equals == std::string::npos) continue;
        strings[text.substr(0, equals)] = decode(text.substr(equals + 1));
    }
    pclose(pipe);
    return strings;
}

class MachineEntry : public ::testing::TestWithParam<TerminalType> {};

// The entries come from this machine's database; one is missing only when
// the package that ships it is not installed.
TEST_P(MachineEntry, KeyStringsAreTheOnesInfocmpShows) {
    const TerminalType& type = GetParam();
    TerminfoString strings[TERMINAL_KEY_CAPABILITIES];
    // A failed read counts as a skip only when the package is absent. With the package installed
    // the same failure is an error, so a reader that refuses sound entries cannot hide behind
    // skipped tests.
    if (!read_key_strings(type.name, strings)) {
        if (!package_installed(type.package)) GTEST_SKIP() << type.package << " is not installed";
        FAIL() << type.name << ": no usable entry, though " << type.package << " is installed";
    }
    const std::map<std::string, std::string> expected = infocmp_strings(type.name);
    ASSERT_FALSE(expected.empty()) << "infocmp knows no " << type.name;
    for (int capability = 0; capability < TERMINAL_KEY_CAPABILITIES; ++capability) {
        // The reader fills strings in the order of terminal_key_capabilities, so one index serves
        // both arrays. The comparison works both ways: a string the reader finds but infocmp does
        // not list fails too, since want is then empty.
        const char* cap = terminal_key_capabilities[capability].name;
        const auto found = expected.find(cap);
        // An empty string is no key; the reader gives it as absent.
        const std::string want = found == expected.end() ? std::string() : found->second;
        EXPECT_EQ(bytes_of(strings[capability]), want) << cap;
    }
}

INSTANTIATE_TEST_SUITE_P(Types, MachineEntry, ::testing::ValuesIn(TERMINAL_TYPES), type_name);

// A compiled entry made here: the names, three booleans (so that the
// numbers need the padding byte), two numbers and the given strings.
struct Fixture {
    // The entry as it would lie in a file. The positions below index into it, so they hold only
    // while nothing before them is inserted or removed; damage cases overwrite bytes in place or
    // cut at the end.
    std::string bytes;
    size_t names_nul;    // where the names end
    size_t offsets;      // where the string offsets begin
    size_t table;        // where the string table begins
    size_t table_size;
};

// Appends 16 bits with the low byte first, the order of a compiled entry on any machine. Negative
// values come out in two's complement: -1 as FF FF and -2 as FE FF.
void put_short(std::string& bytes, int value) {
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>((value >> 8) & 0xFF);
}

// The offset that marks a string as cancelled, as opposed to -1 for one that is absent.
constexpr int CANCELLED = -2;

// Builds header, names, booleans, padding, numbers, offsets and string table in that order, noting
// the positions on the way. Without wide_numbers the entry has the legacy 16-bit numbers. A number
// given both as a string and as cancelled keeps its string.
Fixture compiled_entry(const std::map<int, std::string>& strings, bool wide_numbers = false,
                       const std::set<int>& cancelled = {}) {
    const std::string names = "fixture|an entry made by the test";
    // The offsets run from 0 without gaps, so their count is the highest number used plus one:
    // strings 2, 66 and 87 need 88 offsets.
    int count = 0;
    for (const auto& [number, text] : strings) count = std::max(count, number + 1);
    for (int number : cancelled) count = std::max(count, number + 1);
    std::string table;
    std::map<int, int> offsets;
    for (const auto& [number, text] : strings) {
        // The offset is the table's size before the string is added. The map goes through its
        // numbers in rising order, so "\r", "\x1bOP" and "\x1b[A" under 2, 66 and 87 start at 0, 2
        // and 6 in a table of 10 bytes.
        offsets[number] = static_cast<int>(table.size());
        table += text;
        table += '\0';
    }
    Fixture f;
    // The header is six shorts, 12 bytes: the magic number, the size of the names with their NUL,
    // then the counts of booleans, numbers and string offsets, and the size of the string table.
    // The magic number alone tells the reader how wide the numbers are.
    put_short(f.bytes, wide_numbers ? 01036 : 0432);
    put_short(f.bytes, static_cast<int>(names.size() + 1));
    put_short(f.bytes, 3);
    put_short(f.bytes, 2);
    put_short(f.bytes, count);
    put_short(f.bytes, static_cast<int>(table.size()));
    f.bytes += names;
    f.names_nul = f.bytes.size();
    f.bytes += '\0';
    // The length is given because the middle boolean is a NUL, which would otherwise end the
    // literal.
    f.bytes += std::string("\1\0\1", 3);
    // Numbers must begin at an even position. Here 12 bytes of header, 34 of names and 3 booleans
    // make 49, so one byte is added; a reader that forgets it finds every later section one byte
    // off.
    if (f.bytes.size() % 2 != 0) f.bytes += '\0';
    for (int value : {80, 24}) {
        put_short(f.bytes, value);
        // The upper half of a 32-bit number. It moves the offsets from byte 54 to byte 58, so a
        // reader that takes the wrong width goes wrong there.
        if (wide_numbers) put_short(f.bytes, 0);
    }
    f.offsets = f.bytes.size();
    for (int number = 0; number < count; ++number) {
        const auto at = offsets.find(number);
        put_short(f.bytes, at != offsets.end() ? at->second : cancelled.count(number) ? CANCELLED : -1);
    }
    f.table = f.bytes.size();
    f.table_size = table.size();
    f.bytes += table;
    return f;
}

// Asks the reader for the given numbers and turns its answers into plain strings. out gets one
// element for each number, in the order asked, even when the call fails, so its size says nothing
// about success.
bool read_strings(const std::string& entry, const std::vector<uint16_t>& numbers,
                  std::vector<std::string>& out) {
    std::vector<TerminfoString> strings(numbers.size());
    const bool ok = terminfo_strings(reinterpret_cast<const unsigned char*>(entry.data()),
                                     entry.size(), numbers.data(), static_cast<int>(numbers.size()),
                                     strings.data());
    out.clear();
    for (const TerminfoString& s : strings) out.push_back(bytes_of(s));
    return ok;
}

TEST(TerminfoStrings, ReadsBothNumberFormatsAlike) {
    // The numbers are asked for below in another order than the entry's own, which shows that the
    // answers follow the request.
    const std::map<int, std::string> strings = {{66, "\x1bOP"}, {87, "\x1b[A"}, {2, "\r"}};
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "32-bit numbers" : "legacy");
        std::vector<std::string> read;
        ASSERT_TRUE(read_strings(compiled_entry(strings, wide).bytes, {66, 87, 2}, read));
        EXPECT_EQ(read, (std::vector<std::string>{"\x1bOP", "\x1b[A", "\r"}));
    }
}

TEST(TerminfoStrings, AbsentCancelledBeyondTheEntryOrTooLongIsNoString) {
    const std::string longest(TERMINFO_STRING_MAX, 'x');
    // The entry has seven offsets, 0 to 6. Number 0 is absent, 4 is one byte over the limit, 5 is
    // cancelled, and 7 and 400 lie beyond the offsets. None of these is damage: the call succeeds
    // and gives empty strings, while 3, exactly at the limit, is kept.
    const Fixture f = compiled_entry({{3, longest}, {4, longest + "y"}, {6, "k"}}, false, {5});
    std::vector<std::string> read;
    ASSERT_TRUE(read_strings(f.bytes, {0, 3, 4, 5, 6, 7, 400}, read));
    EXPECT_EQ(read, (std::vector<std::string>{"", longest, "", "", "k", "", ""}));
}

// One way to spoil a sound entry. damage changes the fixture in place, and the name doubles as the
// test's name, so it may hold only letters, digits and underscores.
struct DamageCase {
    const char* name;
    std::function<void(Fixture&)> damage;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

// Overwrites two bytes in the order put_short writes them, leaving the length and thus every other
// position as it was.
void set_short(std::string& bytes, size_t at, int value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

class DamagedEntry : public ::testing::TestWithParam<DamageCase> {};

// Starts from an entry whose form is sound, so the refusal can come only from the one change. Some
// cases spoil a single string, yet the whole call must fail and not just give that string as
// absent.
TEST_P(DamagedEntry, IsRefusedWhole) {
    Fixture f = compiled_entry({{66, "\x1bOP"}, {87, "\x1b[A"}});
    GetParam().damage(f);
    std::vector<std::string> read;
    EXPECT_FALSE(read_strings(f.bytes, {66, 87}, read));
}

// Each change sits just past a limit where there is one: 11 bytes for a header of 12, and an
// offset equal to the table's size, 8 here, which is the first one outside. Bytes 2 and 8 of the
// header are the size of the names and the count of strings. An offset is 2 bytes, hence 2 * 66 to
// reach that of string 66. -3 is refused because -1 and -2 are the negative offsets with a
// meaning.
INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedEntry,
    ::testing::Values(
        DamageCase{"ShorterThanItsHeader", [](Fixture& f) { f.bytes.resize(11); }},
        DamageCase{"UnknownMagic", [](Fixture& f) { set_short(f.bytes, 0, 0433); }},
        DamageCase{"ByteSwappedMagic", [](Fixture& f) { set_short(f.bytes, 0, 0x1A01); }},
        DamageCase{"NamesWithoutTheirNul", [](Fixture& f) { f.bytes[f.names_nul] = 'x'; }},
        DamageCase{"NegativeStringCount", [](Fixture& f) { set_short(f.bytes, 8, -1); }},
        DamageCase{"NamesPastTheEnd", [](Fixture& f) { set_short(f.bytes, 2, 30000); }},
        DamageCase{"StringTableCutShort", [](Fixture& f) { f.bytes.pop_back(); }},
        DamageCase{"OffsetPastTheTable",
                   [](Fixture& f) { set_short(f.bytes, f.offsets + 2 * 66, static_cast<int>(f.table_size)); }},
        DamageCase{"IllegalNegativeOffset", [](Fixture& f) { set_short(f.bytes, f.offsets + 2 * 87, -3); }},
        DamageCase{"LastStringWithoutItsNul", [](Fixture& f) { f.bytes.back() = 'x'; }},
        DamageCase{"LegacyFormatOver4096Bytes",
                   [](Fixture& f) {
                       // The fixture is built anew, with its sections in agreement, so size is
                       // what is wrong with it.
                       f = compiled_entry({{66, "\x1bOP"}, {87, "\x1b[A"}, {100, std::string(4096, 'p')}});
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TerminfoStrings, TheWideFormatMayBeLargerThan4096Bytes) {
    // String 100 is there for its size and is not asked for.
    const Fixture f = compiled_entry({{66, "\x1bOP"}, {100, std::string(8000, 'p')}}, true);
    std::vector<std::string> read;
    ASSERT_TRUE(read_strings(f.bytes, {66}, read));
    EXPECT_EQ(read, (std::vector<std::string>{"\x1bOP"}));
}

// An entry with its own F1 string, to tell which file was read.
std::string entry_with_f1(const std::string& f1) { return compiled_entry({{66, f1}}).bytes; }

// layout is the subdirectory under the place, a letter or its hex code. Directories that exist
// already are left alone, so several entries can go into one place.
void put_entry(const std::string& dir, const std::string& layout, const std::string& name,
               const std::string& bytes) {
    std::filesystem::create_directories(dir + "/" + layout);
    write_file(dir + "/" + layout + "/" + name, bytes);
}

// Loads with a small buffer and reads F1 back: "" when nothing was loaded.
std::string f1_loaded(const char* name, const TerminfoPlaces& places, size_t capacity = 8192) {
    std::vector<unsigned char> buffer(capacity);
    // Only the loaded size is passed on, not the buffer's capacity, so the zeros after the entry
    // do not count as part of it. The two failures stay apart: "" when no file was loaded,
    // "damaged" when one was loaded but its strings were refused.
    const long size = terminfo_load(name, places, buffer.data(), buffer.size());
    if (size < 0) return "";
    const uint16_t f1 = 66;
    TerminfoString string;
    if (!terminfo_strings(buffer.data(), static_cast<size_t>(size), &f1, 1, &string)) return "damaged";
    return bytes_of(string);
}

class EntryPlaces : public ::testing::Test {
protected:
    // Paths under the test's scratch directory. No test puts an entry in "none" or "nobody", which
    // stand for places that have nothing.
    std::string dir(const std::string& name) const { return temp_.file(name); }
    TempDir temp_;
};

TEST_F(EntryPlaces, AreSearchedInOrderAndTheFirstFoundCounts) {
    put_entry(dir("terminfo"), "f", "fixture", entry_with_f1("T"));
    put_entry(dir("home/.terminfo"), "f", "fixture", entry_with_f1("H"));
    put_entry(dir("one"), "f", "fixture", entry_with_f1("1"));
    put_entry(dir("two"), "f", "fixture", entry_with_f1("2"));
    // TerminfoPlaces holds plain pointers, so these strings must outlive the table of cases;
    // c_str() of a temporary would dangle there.
    const std::string home = dir("home");
    const std::string nobody = dir("nobody");
    const std::string terminfo = dir("terminfo");
    const std::string dirs = dir("none") + ":" + dir("one") + ":" + dir("two");
    const std::string second_only = dir("none") + ":" + dir("two");
    struct Case {
        TerminfoPlaces places;
        const char* read;
    };
    // Each case takes away the place that won before it: the first place, then home with its
    // .terminfo, then the list from left to right. An empty first place is passed over like a null
    // one. In the last case only the system's places remain, which have no "fixture".
    const Case cases[] = {
        {{terminfo.c_str(), home.c_str(), dirs.c_str()}, "T"},
        {{"", home.c_str(), dirs.c_str()}, "H"},
        {{nullptr, nobody.c_str(), dirs.c_str()}, "1"},
        {{nullptr, nullptr, second_only.c_str()}, "2"},
        {{nullptr, nullptr, nullptr}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f1_loaded("fixture", c.places), c.read);
    }
}

TEST_F(EntryPlaces, TheHexLayoutServesWhereTheLetterOneIsMissing) {
    // 66 is the hex code of 'f', not the number of the F1 string, which happens to be the same.
    // With both layouts in one place the letter must win.
    put_entry(dir("letter"), "f", "fixture", entry_with_f1("letter"));
    put_entry(dir("letter"), "66", "fixture", entry_with_f1("hex"));
    put_entry(dir("hex"), "66", "fixture", entry_with_f1("hex"));
    EXPECT_EQ(f1_loaded("fixture", {dir("letter").c_str(), nullptr, nullptr}), "letter");
    EXPECT_EQ(f1_loaded("fixture", {dir("hex").c_str(), nullptr, nullptr}), "hex");
}

// The system's own places come last; xterm is in every Debian system.
TEST_F(EntryPlaces, TheSystemDirectoriesComeLast) {
    const std::string dirs = dir("none");
    EXPECT_EQ(f1_loaded("xterm", {dir("none").c_str(), dir("nobody").c_str(), dirs.c_str()}),
              "\x1bOP");
}

// An empty directory in TERMINFO_DIRS stands for /usr/share/terminfo,
// where this machine has putty: found there before the next directory.
TEST_F(EntryPlaces, AnEmptyDirectoryInTheListIsTheSystemDatabase) {
    if (!package_installed("ncurses-term")) GTEST_SKIP() << "ncurses-term is not installed";
    put_entry(dir("after"), "p", "putty", entry_with_f1("after"));
    // The empty element comes first in one list and between two colons in the other. In both it
    // precedes "after", so the system's F1 string must be read and not the one made here.
    for (const std::string& dirs : {":" + dir("after"), dir("none") + "::" + dir("after")}) {
        EXPECT_EQ(f1_loaded("putty", {nullptr, nullptr, dirs.c_str()}), "\x1b[11~") << dirs;
    }
    // Without an empty element the list comes before the system's places, so the same file now
    // wins.
    const std::string only_after = dir("after");
    EXPECT_EQ(f1_loaded("putty", {nullptr, nullptr, only_after.c_str()}), "after");
}

// The first file found is the one: a damaged or oversized one there means
// no entry, though a sound one lies further on.
TEST_F(EntryPlaces, TheFirstFileFoundIsTheOneEvenWhenItCannotServe) {
    // The system has a sound xterm, so an answer from there would show that the search went on
    // after the first file.
    put_entry(dir("first"), "x", "xterm", "not a compiled entry");
    KeyTable table;
    EXPECT_FALSE(terminal_keys_load("xterm", {dir("first").c_str(), nullptr, nullptr}, 127, table));
    EXPECT_EQ(table.count, 0);
    EXPECT_EQ(f1_loaded("xterm", {dir("first").c_str(), nullptr, nullptr}), "damaged");

    put_entry(dir("large"), "f", "fixture", compiled_entry({{66, "\x1bOP"}, {100, std::string(200, 'p')}}).bytes);
    put_entry(dir("later"), "f", "fixture", entry_with_f1("later"));
    const std::string later = dir("later");
    // A buffer of 100 bytes cannot hold the first entry. The answer must be nothing at all, not
    // "later"; the next line reads the same file with room enough, so the size was the reason.
    EXPECT_EQ(f1_loaded("fixture", {dir("large").c_str(), nullptr, later.c_str()}, 100), "");
    EXPECT_EQ(f1_loaded("fixture", {dir("large").c_str(), nullptr, later.c_str()}), "\x1bOP");
}

// A FIFO, a directory or a name that is a path in the entry's place does
// not hold the program up and gives no entry.
TEST_F(EntryPlaces, OnlyAFileNamedByTheTypeIsRead) {
    mkdir(dir("odd").c_str(), 0755);
    mkdir(dir("odd/f").c_str(), 0755);
    // Opening a FIFO that has no writer for plain reading would block, and the test would hang
    // instead of failing.
    ASSERT_EQ(mkfifo(dir("odd/f/fifo").c_str(), 0644), 0);
    mkdir(dir("odd/f/folder").c_str(), 0755);
    put_entry(dir("odd"), "f", "fixture", entry_with_f1("F1"));
    const std::string odd_dir = dir("odd");
    const TerminfoPlaces odd = {odd_dir.c_str(), nullptr, nullptr};
    // Joined blindly to the place and its first letter, this gives odd/./../odd/f/fixture, which
    // leads to the sound entry made above. An empty answer therefore shows that the name itself
    // was refused.
    const std::string path_name = "../odd/f/fixture";
    // The cast gives the null the type of the other elements; a bare nullptr would keep the list
    // from having one type.
    for (const char* name : {"fifo", "folder", path_name.c_str(), "", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(f1_loaded(name, odd), "") << (name ? name : "(null)");
    }
    // The same place serves a proper name, so the empty answers above are not due to the place.
    EXPECT_EQ(f1_loaded("fixture", odd), "F1");
}

}  // namespace
