// The glyph table against the published code page 437 mapping, written
// here as the glyphs themselves, sixteen bytes a row.
#include "platform/console/code_page_437.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <string>

namespace {

// 0x00 is shown as a blank; 0x01-0x1F and 0x7F are the PC's picture
// glyphs; 0xFF is the no-break space.
const char* const CODE_PAGE_437_ROWS[16] = {
    " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼",
    "►◄↕‼¶§▬↨↑↓→←∟↔▲▼",
    " !\"#$%&'()*+,-./",
    "0123456789:;<=>?",
    "@ABCDEFGHIJKLMNO",
    "PQRSTUVWXYZ[\\]^_",
    "`abcdefghijklmno",
    "pqrstuvwxyz{|}~⌂",
    "ÇüéâäàåçêëèïîìÄÅ",
    "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ",
    "áíóúñÑªº¿⌐¬½¼¡«»",
    "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧",
    "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀",
    "αßΓπΣσµτΦΘΩδ∞φε∩",
    "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0",
};

std::string utf8_of(unsigned char byte) {
    unsigned char out[3];
    const int length = code_page_437_utf8(byte, out);
    return std::string(reinterpret_cast<const char*>(out), static_cast<size_t>(length));
}

TEST(CodePage437, EveryByteHasItsPublishedGlyphInUtf8) {
    for (int row = 0; row < 16; ++row) {
        std::string shown;
        for (int column = 0; column < 16; ++column) {
            shown += utf8_of(static_cast<unsigned char>(row * 16 + column));
        }
        EXPECT_EQ(shown, CODE_PAGE_437_ROWS[row]) << "bytes 0x" << std::hex << row * 16;
    }
}

// One byte is one column on the screen, so that columns line up.
TEST(CodePage437, EveryGlyphIsOneColumnWide) {
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
    for (int byte = 0; byte < 256; ++byte) {
        EXPECT_EQ(wcwidth(static_cast<wchar_t>(code_page_437[byte])), 1)
            << "byte 0x" << std::hex << byte << ", U+" << code_page_437[byte];
    }
    std::setlocale(LC_CTYPE, previous.c_str());
}

}  // namespace
