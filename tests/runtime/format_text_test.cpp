#include <algorithm>
#include <cmath>
#include <memory>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/console.h"

namespace {

std::string captured;
void capture(int ch) { captured.push_back(static_cast<char>(ch)); }

struct FormatCase {
    const char* format;
    std::vector<FormatArg> args;
    std::string expected;
};

const std::string text5 = "Wyse5";
const std::string text30 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
const std::string text73(73, 'k');
const std::string text10005(10005, 't');
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

std::string repeat(int n, char ch) { return std::string(static_cast<std::size_t>(n), ch); }

const std::vector<FormatCase> format_cases = {
    // Ordinary text passes through.
    {"", {}, ""},
    {"Quick Specify Terminal\n", {}, "Quick Specify Terminal\n"},

    // Widths are minimums; padding goes before the whole text, sign included.
    {"%3ld", {5L}, "  5"},
    {"%3ld", {1234L}, "1234"},
    {"%02d", {2}, "02"},
    {"%05d", {-12}, "00-12"},
    {"%-5d|", {5}, "5    |"},
    {"%-05d|", {5}, "5    |"},
    {"%*d", {4, 7}, "   7"},
    {"%*d", {-4, 7}, "7"},
    {"%40000d", {5}, "5"},  // a width that wraps to a negative int pads nothing

    // Precision is a maximum length, also for numbers.
    {"%.2d", {12345}, "12"},
    {"%.0d", {7}, ""},
    {"%5.0d", {7}, "     "},

    // Without l an integer is its low 16 bits, signed for d only.
    {"%d", {40000}, "-25536"},
    {"%d", {-32768}, "-32768"},
    {"%d", {65536}, "0"},
    {"%ld", {40000}, "40000"},
    {"%ld", {std::numeric_limits<int32_t>::min()}, "-2147483648"},
    {"%u", {-1}, "65535"},
    {"%o", {-1}, "177777"},
    {"%x", {-1}, "ffff"},
    {"%u", {70000}, "4464"},
    {"%lu", {-1}, "4294967295"},
    {"%lo", {-1}, "37777777777"},
    {"%lx", {-1}, "ffffffff"},
    {"%x", {255}, "ff"},
    {"%o", {8}, "10"},
    {"%x", {0}, "0"},

    // Texts.
    {"%-22.22s|", {text30.c_str()}, text30.substr(0, 22) + "|"},
    {"%-22.22s|", {text5.c_str()}, text5 + repeat(17, ' ') + "|"},
    {"%44s", {text73.c_str()}, text73},
    {"%3s", {""}, "   "},
    {"%.0s", {"abc"}, ""},
    {"%4.0s", {"abc"}, "    "},
    {"%.*s", {2, "abcdef"}, "ab"},
    {"%*.*s", {5, 2, "abc"}, "   ab"},
    {"%.*s", {-1, "abc"}, "abc"},  // a negative precision is no precision
    {"%s", {text10005.c_str()}, repeat(10000, 't')},
    {"%s", {static_cast<const char*>(nullptr)}, ""},

    // Characters; a character 0 writes nothing and pads as an empty field.
    {"%c", {'A'}, "A"},
    {"%3c", {'A'}, "  A"},
    {"%-3c|", {'A'}, "A  |"},
    {"%c", {0x141}, "A"},
    {"%lc%ls%3lr", {'A', "bc", '-'}, "Abc---"},
    {"%c", {0}, ""},
    {"%3c", {0}, "   "},

    // Letters without a meaning print themselves; a flag out of order is one.
    {"%%", {}, "%"},
    {"%5%", {}, "    %"},
    {"%-3%|", {}, "%  |"},
    {"%.0%", {}, ""},
    {"%y", {}, "y"},
    {"%0-5d%d", {9}, "-5d9"},

    // Repeat: width copies of the character, right-justified whatever the flags.
    {"%r%d", {'-', 3}, "3"},
    {"%80r", {'-'}, repeat(80, '-')},
    {"%3r", {'\n'}, "\n\n\n"},
    {"%-3R|", {'='}, "===|"},
    {"%*r", {5, '*'}, "*****"},
    {"%03.1r", {'x'}, "xxx"},

    // Missing or mismatched arguments read zero or an empty text, and are consumed.
    {"%d %d", {1}, "1 0"},
    {"%s|", {}, "|"},
    {"%s%d", {5, 6}, "6"},
    {"%d", {"abc"}, "0"},
    {"%f", {3}, "0.000000"},

    // e: one digit, point, precision digits, exponent of two or three digits.
    {"%.2e", {123.456}, "1.23e02"},
    {"%e", {0.0}, "0.000000e00"},
    {"%e", {-1234.5}, "-1.234500e03"},
    {"%.3e", {1.5e-7}, "1.500e-07"},
    {"%.1e", {1e100}, "1.0e100"},
    {"%.0e", {7e-123}, "7e-123"},
    {"%.2e", {9.995}, "1.00e01"},
    {"%.15e", {1.5}, "1.500000000000000e00"},
    {"%-9.2e|", {1.0}, "1.00e00  |"},
    {"%le", {1.0}, "1.000000e00"},
    {"%e", {std::numeric_limits<double>::max()}, "1.797693e308"},
    {"%e", {std::numeric_limits<double>::denorm_min()}, "4.940656e-324"},

    // f: rounding half away from zero, carries, and the point rules.
    {"%.2f", {9.995}, "10.00"},
    {"%.2f", {0.125}, "0.13"},
    {"%.1f", {2.25}, "2.3"},
    {"%.0f", {1e15}, "1000000000000000"},
    {"%.0f", {0.5}, "1"},
    {"%.0f", {2.0}, "2"},
    {"%.0f", {0.4}, "0."},
    {"%f", {3.14159265}, "3.141593"},
    {"%f", {-0.5}, "-0.500000"},
    {"%f", {0.001}, "0.001000"},
    {"%.3f", {0.0006}, "0.001"},
    {"%.3f", {1e-10}, "0.000"},
    {"%f", {123456789.0}, "123456789.000000"},
    {"%10.3f", {-1.5}, "    -1.500"},
    {"%010.2f", {-3.0}, "00000-3.00"},
    {"%.20f", {1.0 / 3.0}, "0." + repeat(16, '3') + repeat(4, '0')},

    // g: the form follows the exponent before rounding; zeros stay.
    {"%g", {123456.0}, "123456"},
    {"%g", {1234567.0}, "1.23457e06"},
    {"%g", {100.0}, "100.000"},
    {"%g", {0.0}, "0.00000"},
    {"%g", {0.0001220703125}, "0.000122070"},
    {"%g", {0.00006103515625}, "6.10352e-05"},
    {"%g", {9.9999996}, "10.00000"},
    {"%.0g", {3.0}, "3"},
    {"%.0g", {25.0}, "3e01"},
    {"%.3g", {-2.5e-10}, "-2.50e-10"},

    // The 200-character area cuts long texts; precision counts digits.
    {"%f", {1e300}, "1" + repeat(199, '0')},
    {"%f", {-1e300}, "-1" + repeat(198, '0')},
    {"%.300f", {1.5}, "1.5" + repeat(197, '0')},
    {"%.250e", {1.0}, "1." + repeat(198, '0')},
    {"%203.300f", {1.5}, "   1.5" + repeat(197, '0')},

    // Values that are not finite.
    {"%f", {inf}, "inf"},
    {"%e", {-inf}, "-inf"},
    {"%5g", {nan}, "  nan"},
};

TEST(FormatText, ConvertsEveryCase) {
    for (const FormatCase& c : format_cases) {
        SCOPED_TRACE(c.format);
        captured.clear();
        const int count =
            format_text(capture, c.format, {c.args.data(), static_cast<int>(c.args.size())});
        EXPECT_EQ(captured, c.expected);
        EXPECT_EQ(count, static_cast<int>(captured.size()));
    }
}

// Each format sits in a heap block of exactly its size, so that the
// address checker of the sanitizer build catches a read past its NUL.
TEST(FormatText, StopsAtTheEndOfAnUnfinishedDirective) {
    const struct {
        const char* format;
        std::vector<FormatArg> args;
        std::string expected;
    } cases[] = {
        {"abc%", {}, "abc"},   {"%-", {}, ""},     {"%-0", {}, ""},
        {"%-05", {}, ""},      {"%-05.", {}, ""},  {"%-05.3l", {}, ""},
        {"%*", {5}, ""},       {"%.*", {5}, ""},   {"x%5", {}, "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const std::string text = c.format;
        std::unique_ptr<char[]> exact(new char[text.size() + 1]);
        std::copy(text.c_str(), text.c_str() + text.size() + 1, exact.get());
        captured.clear();
        const int count =
            format_text(capture, exact.get(), {c.args.data(), static_cast<int>(c.args.size())});
        EXPECT_EQ(captured, c.expected);
        EXPECT_EQ(count, static_cast<int>(captured.size()));
    }
}

}  // namespace
