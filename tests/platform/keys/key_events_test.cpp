// The keys of a console that reports key events, as PC codes.
#include "platform/keys/key_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// These are the virtual key codes of Windows. The names without a value count up from VK_PRIOR, so
// VK_DOWN is 0x28, and a name put in between would shift those after it.
enum : uint16_t {
    VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT, VK_END, VK_HOME, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN,
    VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_2 = 0x32, VK_A = 0x41, VK_C = 0x43, VK_S = 0x53,
    VK_CANCEL = 0x03, VK_CLEAR = 0x0C, VK_F1 = 0x70, VK_F10 = 0x79, VK_F11 = 0x7A, VK_F12 = 0x7B,
};
constexpr uint8_t SHIFT = CONSOLE_KEY_SHIFT;
constexpr uint8_t CTRL = CONSOLE_KEY_CONTROL;
constexpr uint8_t ALT = CONSOLE_KEY_ALT;

// The braces of an event hold the key's code, its character, a 1 in every case here, and the
// modifiers.
struct KeyCase {
    // Also becomes the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    ConsoleKeyEvent event;
    // In the order they are read; an empty list means that the event gives no key.
    std::vector<int> codes;
};

// A failure, and the list of tests, show the case by its name.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

std::vector<int> codes_of(const ConsoleKeyEvent& event) {
    // Room for the longest expected answer, a 0 and then the key's code; the count says how many
    // are filled, and 0 gives an empty vector.
    uint8_t codes[2];
    const int count = key_event_codes(event, codes);
    return std::vector<int>(codes, codes + count);
}

class KeyEventCodes : public ::testing::TestWithParam<KeyCase> {};

// Comparing whole vectors checks number and order too: {0, 3} for Control-@ differs from {3} for
// Control-C.
TEST_P(KeyEventCodes, AreThePcCodes) { EXPECT_EQ(codes_of(GetParam().event), GetParam().codes); }

// Function keys F1 to F10 run on from a base that the modifier picks: 59 alone, 84 with Shift, 94
// with Control, 104 with Alt. F10 with both Alt and Control expects 104 + 9 = 113, not 94 + 9 =
// 103, so Alt wins. With a character of its own, the same pair gives just that character, as '@'
// shows. A character beyond 16 bits arrives as two surrogates; the high one gives '?' and the low
// one nothing, so the pair reads as one key.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyEventCodes,
    ::testing::Values(
        KeyCase{"Letter", {VK_A, 'a', 1, 0}, {'a'}},
        KeyCase{"ShiftedLetter", {VK_A, 'A', 1, SHIFT}, {'A'}},
        KeyCase{"Enter", {VK_RETURN, '\r', 1, 0}, {13}},
        KeyCase{"Backspace", {VK_BACK, 8, 1, 0}, {8}},
        KeyCase{"Escape", {VK_ESCAPE, 27, 1, 0}, {27}},
        KeyCase{"Tab", {VK_TAB, 9, 1, 0}, {9}},
        KeyCase{"ShiftTab", {VK_TAB, 9, 1, SHIFT}, {0, 15}},
        KeyCase{"ControlC", {VK_C, 3, 1, CTRL}, {3}},
        KeyCase{"ControlS", {VK_S, 19, 1, CTRL}, {19}},
        KeyCase{"ControlBreak", {VK_CANCEL, 3, 1, CTRL}, {3}},
        KeyCase{"ControlAt", {VK_2, 0, 1, CTRL}, {0, 3}},
        KeyCase{"KeypadFiveWithoutNumLock", {VK_CLEAR, 0, 1, 0}, {'5'}},
        KeyCase{"F1", {VK_F1, 0, 1, 0}, {0, 59}},
        KeyCase{"F10", {VK_F10, 0, 1, 0}, {0, 68}},
        KeyCase{"ShiftF1", {VK_F1, 0, 1, SHIFT}, {0, 84}},
        KeyCase{"ControlF1", {VK_F1, 0, 1, CTRL}, {0, 94}},
        KeyCase{"AltF1", {VK_F1, 0, 1, ALT}, {0, 104}},
        KeyCase{"AltBeforeControl", {VK_F10, 0, 1, ALT | CTRL}, {0, 113}},
        KeyCase{"F11", {VK_F11, 0, 1, 0}, {0, 133}},
        KeyCase{"ShiftF12IsF12", {VK_F12, 0, 1, SHIFT}, {0, 134}},
        KeyCase{"Up", {VK_UP, 0, 1, 0}, {0, 72}},
        KeyCase{"Down", {VK_DOWN, 0, 1, 0}, {0, 80}},
        KeyCase{"Left", {VK_LEFT, 0, 1, 0}, {0, 75}},
        KeyCase{"Right", {VK_RIGHT, 0, 1, 0}, {0, 77}},
        KeyCase{"Home", {VK_HOME, 0, 1, 0}, {0, 71}},
        KeyCase{"End", {VK_END, 0, 1, 0}, {0, 79}},
        KeyCase{"PageUp", {VK_PRIOR, 0, 1, 0}, {0, 73}},
        KeyCase{"PageDown", {VK_NEXT, 0, 1, 0}, {0, 81}},
        KeyCase{"Insert", {VK_INSERT, 0, 1, 0}, {0, 82}},
        KeyCase{"Delete", {VK_DELETE, 0, 1, 0}, {0, 83}},
        KeyCase{"ControlUpIsUp", {VK_UP, 0, 1, CTRL}, {0, 72}},
        KeyCase{"AltGrCharacter", {VK_2, '@', 1, CTRL | ALT}, {'@'}},
        KeyCase{"NonAsciiLetter", {0x4D, 0x044D, 1, 0}, {'?'}},
        KeyCase{"HighSurrogateIsOneKey", {0, 0xD83D, 1, 0}, {'?'}},
        KeyCase{"LowSurrogateGivesNothing", {0, 0xDE00, 1, 0}, {}},
        KeyCase{"ShiftAlone", {VK_SHIFT, 0, 1, SHIFT}, {}},
        KeyCase{"Space", {VK_SPACE, ' ', 1, 0}, {' '}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
