// The PC key translation, driven by scripted terminal bytes with their
// arrival times.
#include "platform/key_translator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One byte of terminal input and how long after the previous read it
// arrives. A pause longer than the translator's sequence gap splits a
// sequence the way a slow typist or a lone Escape does.
struct Arrival {
    // Held as an int in the range 0 to 255, the form in which read() hands it to the translator
    // beside KEY_BYTE_NONE and KEY_BYTE_END.
    int byte;
    // What is still left to wait, not a fixed figure: read() takes each expired timeout off it.
    int delay_ms;
};

// Four gaps long, so a read that waits one gap times out three times (4 to 3, 3 to 2, 2 to 1) and
// the fourth read gets the byte, because a delay equal to the timeout still counts as in time.
constexpr int PAUSE = KEY_SEQUENCE_GAP_MS * 4;

// Replays the arrivals against the translator's timeouts, with simulated
// time; when the script runs out the input has ended.
class ScriptedTerminal {
public:
    // The script is taken by value because replaying it changes the delays; the caller's vector
    // stays as it was.
    explicit ScriptedTerminal(std::vector<Arrival> script) : script_(std::move(script)) {}

    // The source carries a bare pointer to this object, so the terminal must outlive it and must
    // not be moved. The position lives in the terminal, so a fresh source on each call goes on
    // where the last one stopped.
    KeyByteSource source() { return {read, this}; }
    // Counts how often the translator asked again once the script was used up; the first report of
    // the end counts as one.
    int reads_after_end() const { return reads_after_end_; }

private:
    // Static because the source takes a plain function; the context pointer brings the object
    // back.
    static int read(void* context, int timeout_ms) {
        auto* self = static_cast<ScriptedTerminal*>(context);
        // Tested before the script is indexed, so an empty or finished script is never read out of
        // bounds. The end is reported at once, whatever the timeout.
        if (self->next_ == self->script_.size()) {
            ++self->reads_after_end_;
            return KEY_BYTE_END;
        }
        // A reference, so that the shortened delay is kept for the next read.
        Arrival& arrival = self->script_[self->next_];
        // A negative timeout waits without limit: the byte is then delivered however long its
        // delay is.
        if (timeout_ms >= 0 && arrival.delay_ms > timeout_ms) {
            arrival.delay_ms -= timeout_ms;
            return KEY_BYTE_NONE;
        }
        // Advanced only on delivery. After a timeout the same byte is still the next one to come.
        ++self->next_;
        return arrival.byte;
    }

    std::vector<Arrival> script_;
    // Index of the next arrival to deliver; equal to the script's size once the input has ended.
    size_t next_ = 0;
    int reads_after_end_ = 0;
};

// Bytes that arrive together, as a terminal sends one key's sequence.
std::vector<Arrival> burst(const std::string& bytes) {
    std::vector<Arrival> script;
    // Going through unsigned char keeps bytes from 0x80 up positive: 0xE9 arrives as 233, also
    // where char is signed.
    for (unsigned char c : bytes) script.push_back({c, 0});
    return script;
}

std::vector<Arrival> operator+(std::vector<Arrival> a, const std::vector<Arrival>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The bytes, the first of them after a pause.
std::vector<Arrival> after_pause(const std::string& bytes) {
    std::vector<Arrival> script = burst(bytes);
    // Only the first byte waits: "5~" becomes '5' after PAUSE and '~' at once. The guard is needed
    // because front() on an empty vector is undefined.
    if (!script.empty()) script.front().delay_ms = PAUSE;
    return script;
}

// Runs a whole script through a new translator and collects the codes up to the end of input,
// which is not itself in the result. The default erase character, 127, is DEL.
std::vector<int> keys_of(std::vector<Arrival> script, int erase_char = 127) {
    ScriptedTerminal terminal(std::move(script));
    KeyTranslator translator;
    key_translator_init(translator, erase_char);
    std::vector<int> keys;
    for (int key; (key = key_translator_next(translator, terminal.source())) != KEY_BYTE_END;) {
        keys.push_back(key);
        // Breaks off at 101 codes, so that a translator which keeps producing keys fails the
        // comparison instead of hanging the run.
        if (keys.size() > 100) break;  // a translator that never ends
    }
    return keys;
}

struct KeyCase {
    // Becomes part of the test's name, so it may hold only letters and digits and must be unique
    // within its suite.
    const char* name;
    std::vector<Arrival> input;
    // The codes of all keys in one flat list. An extended key takes two places, a 0 and then its
    // code: {0, 72, 0, 80} is Up followed by Down.
    std::vector<int> expected;
};

// GoogleTest finds this by argument lookup and shows the case's name on failure instead of the raw
// contents of the struct.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyTranslation : public ::testing::TestWithParam<KeyCase> {};

// The same check serves each suite instantiated below; a new case needs only a row with its bytes
// and the flat list of codes.
TEST_P(KeyTranslation, GivesThePcKeyCodes) {
    EXPECT_EQ(keys_of(GetParam().input), GetParam().expected);
}

// A std::string rather than a literal, so that ESC + "[A" joins the two; two literals cannot be
// added.
const std::string ESC = "\x1b";

// Plain bytes, erase and NUL, and the Escape key on its own.
INSTANTIATE_TEST_SUITE_P(
    SingleBytes, KeyTranslation,
    ::testing::Values(
        KeyCase{"PrintableAndControlBytes", burst("aZ9\r\n\x03\x1a\x04\x18"),
                {'a', 'Z', '9', 13, 10, 3, 26, 4, 24}},
        KeyCase{"HighBytesAsTheyAre", burst("\xe9\x9b\xff"), {0xE9, 0x9B, 0xFF}},
        KeyCase{"DeleteIsBackspace", burst("\x7f"), {8}},
        KeyCase{"BackspaceStaysBackspace", burst("\b"), {8}},
        KeyCase{"NulIsZeroThenThree", burst(std::string(1, '\0')), {0, 3}},
        KeyCase{"LoneEscapeAfterSilence", burst(ESC) + after_pause("x"), {27, 'x'}},
        KeyCase{"EscapeAtEndOfInput", burst(ESC), {27}},
        KeyCase{"EscapeThenOtherByteIsTwoKeys", burst(ESC + "x"), {27, 'x'}},
        KeyCase{"EscapeThenDeleteTranslatesTheDelete", burst(ESC + "\x7f"), {27, 8}},
        KeyCase{"EscapeEscapeThenArrow", burst(ESC + ESC + "[A"), {27, 0, 72}},
        KeyCase{"TwoLoneEscapes", burst(ESC) + after_pause(ESC), {27, 27}}),
    [](const auto& info) { return std::string(info.param.name); });

// Cursor and editing keys in the forms of the terminal families.
INSTANTIATE_TEST_SUITE_P(
    CursorKeys, KeyTranslation,
    ::testing::Values(
        KeyCase{"CsiArrows", burst(ESC + "[A" + ESC + "[B" + ESC + "[C" + ESC + "[D"),
                {0, 72, 0, 80, 0, 77, 0, 75}},
        KeyCase{"Ss3Arrows", burst(ESC + "OA" + ESC + "OB" + ESC + "OC" + ESC + "OD"),
                {0, 72, 0, 80, 0, 77, 0, 75}},
        KeyCase{"HomeEndXterm", burst(ESC + "[H" + ESC + "[F" + ESC + "OH" + ESC + "OF"),
                {0, 71, 0, 79, 0, 71, 0, 79}},
        KeyCase{"HomeEndVt220AndRxvt",
                burst(ESC + "[1~" + ESC + "[4~" + ESC + "[7~" + ESC + "[8~"),
                {0, 71, 0, 79, 0, 71, 0, 79}},
        KeyCase{"EditingKeypad",
                burst(ESC + "[2~" + ESC + "[3~" + ESC + "[5~" + ESC + "[6~"),
                {0, 82, 0, 83, 0, 73, 0, 81}},
        KeyCase{"ModifiedArrowsGiveThePlainKey",
                burst(ESC + "[1;5A" + ESC + "[1;2D" + ESC + "[3;3~"),
                {0, 72, 0, 75, 0, 83}},
        KeyCase{"RxvtShiftAndControlArrows",
                burst(ESC + "[a" + ESC + "[d" + ESC + "Ob" + ESC + "Oc" + ESC + "[7$"),
                {0, 72, 0, 75, 0, 80, 0, 77, 0, 71}}),
    [](const auto& info) { return std::string(info.param.name); });

// Function keys, plain and with Shift, Control and Alt.
INSTANTIATE_TEST_SUITE_P(
    FunctionKeys, KeyTranslation,
    ::testing::Values(
        KeyCase{"F1ToF4Ss3", burst(ESC + "OP" + ESC + "OQ" + ESC + "OR" + ESC + "OS"),
                {0, 59, 0, 60, 0, 61, 0, 62}},
        KeyCase{"F1ToF5Vt220", burst(ESC + "[11~" + ESC + "[12~" + ESC + "[13~" + ESC +
                                     "[14~" + ESC + "[15~"),
                {0, 59, 0, 60, 0, 61, 0, 62, 0, 63}},
        KeyCase{"F6ToF12SkipTheGaps", burst(ESC + "[17~" + ESC + "[21~" + ESC + "[23~" +
                                            ESC + "[24~"),
                {0, 64, 0, 68, 0, 133, 0, 134}},
        KeyCase{"LinuxConsoleF1ToF5", burst(ESC + "[[A" + ESC + "[[C" + ESC + "[[E"),
                {0, 59, 0, 61, 0, 63}},
        KeyCase{"ShiftFunctionKeys", burst(ESC + "[1;2P" + ESC + "O2Q" + ESC + "[21;2~"),
                {0, 84, 0, 85, 0, 93}},
        KeyCase{"ControlFunctionKeys", burst(ESC + "[1;5P" + ESC + "[15;5~" + ESC + "[11^"),
                {0, 94, 0, 98, 0, 94}},
        KeyCase{"AltFunctionKeys", burst(ESC + "[1;3S" + ESC + "[21;3~" + ESC + "[17;9~"),
                {0, 107, 0, 113, 0, 109}},
        KeyCase{"AltWinsOverControlAndShift", burst(ESC + "[1;8P" + ESC + "[1;6P"),
                {0, 104, 0, 94}},
        KeyCase{"RxvtShiftFunctionKey", burst(ESC + "[12$"), {0, 85}},
        KeyCase{"ModifiedF11KeepsItsCode", burst(ESC + "[23;5~"), {0, 133}}),
    [](const auto& info) { return std::string(info.param.name); });

// Sequences that name no PC key vanish whole, and what ends a sequence
// early is read as a key of its own.
INSTANTIATE_TEST_SUITE_P(
    SwallowedSequences, KeyTranslation,
    ::testing::Values(
        KeyCase{"UnknownCsiFinal", burst(ESC + "[Zx"), {'x'}},
        KeyCase{"UnknownKeyNumber", burst(ESC + "[99~" + ESC + "[0~" + ESC + "[300~x"),
                {'x'}},
        KeyCase{"PrivateParameters", burst(ESC + "[?1;2c" + ESC + "[<0;12;5Mx"), {'x'}},
        KeyCase{"IntermediateByte", burst(ESC + "[1 qx"), {'x'}},
        KeyCase{"KeypadBeginAndUnknownSs3", burst(ESC + "[E" + ESC + "OE" + ESC + "Ojx"),
                {'x'}},
        KeyCase{"TooManyParameters", burst(ESC + "[1;2;3Ax"), {'x'}},
        KeyCase{"OverlongSequence", burst(ESC + "[" + std::string(40, '1') + "~x"), {'x'}},
        KeyCase{"UnknownLinuxConsoleKey", burst(ESC + "[[Fx"), {'x'}},
        KeyCase{"CutOffBySilence", burst(ESC + "[1") + after_pause("5~"), {'5', '~'}},
        KeyCase{"BareIntroducerThenSilence", burst(ESC + "[") + after_pause("x"), {'x'}},
        KeyCase{"BareSs3ThenSilence", burst(ESC + "O") + after_pause("x"), {'x'}},
        KeyCase{"EnterInsideSequence", burst(ESC + "[1\r"), {13}},
        KeyCase{"EscapeInsideSequence", burst(ESC + "[1" + ESC + "[B"), {0, 80}},
        KeyCase{"ControlByteAfterLinuxIntroducer", burst(ESC + "[[\r"), {13}},
        KeyCase{"CutOffByEndOfInput", burst(ESC + "[15;"), {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyTranslator, TheTerminalsEraseCharacterIsBackspace) {
    // The literal is split because a hex escape takes every hex digit that follows: "\x15a" would
    // be a single escape. The last 8 shows that DEL stays Backspace even when the erase character
    // is another byte.
    EXPECT_EQ(keys_of(burst("\x15" "a\x7f"), 0x15), (std::vector<int>{8, 'a', 8}));
}

TEST(KeyTranslator, WithoutAnEraseCharacterOnlyDeleteIsBackspace) {
    // No byte equals -1, so 0x15 comes through as itself.
    EXPECT_EQ(keys_of(burst("\x15\x7f"), -1), (std::vector<int>{0x15, 8}));
}

TEST(KeyTranslator, EndOfInputIsReportedEveryTimeWithoutReadingAgain) {
    ScriptedTerminal terminal(burst("a"));
    KeyTranslator translator;
    key_translator_init(translator, 127);
    EXPECT_EQ(key_translator_next(translator, terminal.source()), 'a');
    for (int i = 0; i < 3; ++i) {
        // The first pass meets the end at the terminal; the other two must be answered from what
        // the translator remembers.
        EXPECT_EQ(key_translator_next(translator, terminal.source()), KEY_BYTE_END);
    }
    // One read found the end. A count of 3 would mean that every call went back to the source.
    EXPECT_EQ(terminal.reads_after_end(), 1);
}

TEST(KeyTranslator, SecondCodeOfAKeyIsHandedOutOnTheNextCall) {
    ScriptedTerminal terminal(burst(ESC + "OP"));
    KeyTranslator translator;
    key_translator_init(translator, 127);
    // All three bytes of ESC O P go into this one call, since the sequence must be complete before
    // the key is known. The 0 announces a second code and does not mean that no key came.
    EXPECT_EQ(key_translator_next(translator, terminal.source()), 0);
    // The script is used up by now, so 59 can only come from what was kept over from the previous
    // call.
    EXPECT_EQ(key_translator_next(translator, terminal.source()), 59);
}

}  // namespace
