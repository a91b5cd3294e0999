/*
 * Checks the text and memory helpers: number parsing that wraps instead of saturating, copying,
 * comparing, upper-casing, moving and filling. Destinations are prefilled with known bytes and
 * compared whole, so a store outside the intended range shows up as well as a wrong one inside it.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "runtime/text.h"

namespace {

// Spaces and tabs are skipped, other white space is not, and one sign may precede the digits.
// Values keep their low 16 bits: 65635 - 65536 = 99 and 40000 - 65536 = -25536.
TEST(TextToNumber, ParsesLikeTheAnswerLinesNeed) {
    const struct {
        const char* text;
        int16_t value;
    } cases[] = {
        {"99", 99},   {" \t 42", 42}, {"12abc", 12}, {"", 0},       {"-", 0},
        {"+", 0},     {"- 5", 0},     {"+7", 7},     {"-7", -7},     {"\n5", 0},
        {"\v5", 0},   {"65635", 99},  {"40000", -25536}, {"--5", 0}, {"007", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(text_to_int(c.text), c.value);
    }
}

// 99999999999 less 23 times 4294967296 leaves 1215752191.
TEST(TextToNumber, LongWrapsInThirtyTwoBits) {
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"2147483647", 2147483647},
        {"2147483648", -2147483647 - 1},
        {"-2147483648", -2147483647 - 1},
        {"4294967297", 1},
        {"99999999999", 1215752191},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(text_to_long(c.text), c.value);
    }
}

TEST(TextCopy, CopiesWithItsNulAndMeasures) {
    char to[8];
    std::memset(to, '#', sizeof to);
    EXPECT_EQ(text_copy(to, "abc"), to);
    // Five bytes take in the NUL and the untouched # after it.
    EXPECT_EQ(std::string(to, 5), std::string("abc\0#", 5));
    EXPECT_EQ(text_length(to), 3);
    EXPECT_EQ(text_length(""), 0);
}

// A source shorter than n is padded with NULs up to n, so Wyse5 with 22 gets 17 of them. A source
// of n characters or more gets none, and the caller must not treat the field as a terminated
// string.
TEST(TextCopy, BoundedCopyFillsShortSourcesAndLeavesFullFieldsOpen) {
    const std::string thirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
    const struct {
        const char* name;
        std::string source;
        uint16_t n;
        std::string area;  // the 24-byte destination afterwards, prefilled with #
    } cases[] = {
        {"short source", "Wyse5", 22, "Wyse5" + std::string(17, '\0') + "##"},
        {"long source", thirty, 22, thirty.substr(0, 22) + "##"},
        {"exact length", "ab", 2, "ab" + std::string(22, '#')},
        {"n zero", "ab", 0, std::string(24, '#')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char area[24];
        std::memset(area, '#', sizeof area);
        EXPECT_EQ(text_copy_n(area, c.source.c_str(), c.n), area);
        EXPECT_EQ(std::string(area, sizeof area), c.area);
    }
}

// Results are exactly -1, 0 or 1, and equal texts that end before n compare as 0. Byte 0xE9 must
// rank above 'a'; as a signed char it would be negative and rank below.
TEST(TextCompare, IsAPrefixTestOverUnsignedBytes) {
    const struct {
        const char* a;
        const char* b;
        uint16_t n;
        int result;
    } cases[] = {
        {"IBM Pc Color", "IBM Pc", 6, 0},
        {"IBM PC", "IBM Pc", 6, -1},
        {"IBM Pc", "IBM PC", 6, 1},
        {"abcX", "abcY", 3, 0},
        {"ab", "ab", 5, 0},
        {"ab", "abc", 5, -1},
        {"abc", "ab", 5, 1},
        {"\xe9", "a", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(text_compare_n(c.a, c.b, c.n), c.result);
    }
}

TEST(TextUpper, ChangesOnlyLowerCaseLetters) {
    char text[] = "abc xyz 09 {}`@[_\xe9\x80~";
    EXPECT_EQ(text_upper(text), text);
    EXPECT_EQ(std::string(text), "ABC XYZ 09 {}`@[_\xe9\x80~");
    EXPECT_EQ(char_upper('q'), 'Q');
    // 0xE1 is 'a' with the top bit set and must not be taken for a letter.
    EXPECT_EQ(char_upper(0xE1), 0xE1);
}

TEST(Memory, MoveHandlesOverlapBothWaysAndFillStoresTheLowByte) {
    const struct {
        const char* name;
        int from;
        int to;
        uint16_t count;
        const char* result;
    } moves[] = {
        {"up, overlapping", 0, 2, 5, "0101234789"},
        {"down, overlapping", 2, 0, 5, "2345656789"},
        {"apart", 0, 6, 3, "0123450129"},
        {"nothing", 0, 2, 0, "0123456789"},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.name);
        char area[] = "0123456789";
        // The source comes first, unlike memmove. In the upward case a plain forward copy would
        // reread bytes it had just written and give 0101010789.
        mem_move(area + m.from, area + m.to, m.count);
        EXPECT_EQ(std::string(area), m.result);
    }
    char area[] = "0123456789";
    // The count comes before the value, the reverse of memset.
    mem_fill(area + 1, 3, 'z');
    mem_fill(area + 6, 0, 'z');
    mem_fill(area + 8, 1, 0x141);
    EXPECT_EQ(std::string(area), "0zzz4567A9");
}

}  // namespace
