/*
 * Pins down the class bits that char_class gives chosen codes, then sweeps 0 to 255 against the
 * combined CC_PRINTABLE mask. The table compares the whole bit set, so an extra bit fails as
 * surely as a missing one.
 */
#include <gtest/gtest.h>

#include "runtime/char_class.h"

namespace {

TEST(CharClass, GivesEachCodeItsBits) {
    const struct {
        int ch;
        int bits;
    } cases[] = {
        {'_', CC_UPPER},
        {' ', CC_SPACE | CC_BLANK},
        {127, CC_CONTROL},
        {0, CC_CONTROL},
        {'\t', CC_SPACE | CC_CONTROL},
        {'\r', CC_SPACE | CC_CONTROL},
        {14, CC_CONTROL},
        {31, CC_CONTROL},
        {'A', CC_UPPER | CC_HEX},
        {'F', CC_UPPER | CC_HEX},
        {'G', CC_UPPER},
        {'Z', CC_UPPER},
        {'a', CC_LOWER | CC_HEX},
        {'g', CC_LOWER},
        {'z', CC_LOWER},
        {'0', CC_DIGIT | CC_HEX},
        {'9', CC_DIGIT | CC_HEX},
        {'!', CC_PUNCT},
        {'/', CC_PUNCT},
        {':', CC_PUNCT},
        {'@', CC_PUNCT},
        {'[', CC_PUNCT},
        {'^', CC_PUNCT},
        {'`', CC_PUNCT},
        {'{', CC_PUNCT},
        {'~', CC_PUNCT},
        {128, 0},
        {255, 0},
        {-1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ch);
        EXPECT_EQ(char_class(c.ch), c.bits);
    }
}

TEST(CharClass, PrintableIsExactlyThirtyTwoToOneTwentySix) {
    for (int ch = 0; ch < 256; ++ch) {
        SCOPED_TRACE(ch);
        // Tab carries CC_SPACE and must fail here while space must pass, so CC_PRINTABLE has to
        // include CC_BLANK and leave CC_SPACE out.
        EXPECT_EQ((char_class(ch) & CC_PRINTABLE) != 0, ch >= 32 && ch <= 126);
    }
}

}  // namespace
