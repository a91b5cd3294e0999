// The PC key translation, driven by scripted terminal bytes with their
// arrival times.
#include "platform/keys/key_translator.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/keys/escape_delay.h"
#include "platform/keys/terminal_keys.h"

namespace {

// One byte of terminal input and how long after the previous read it
// arrives. A pause longer than the translator's sequence gap splits a
// sequence the way a slow typist or a lone Escape does.
struct Arrival {
    int byte;
    int delay_ms;
};

constexpr int PAUSE = KEY_SEQUENCE_GAP_MS * 4;

// Replays the arrivals against the translator's timeouts, with simulated
// time; when the script runs out the input has ended.
class ScriptedTerminal {
public:
    explicit ScriptedTerminal(std::vector<Arrival> script) : script_(std::move(script)) {}

    KeyByteSource source() { return {read, this}; }
    int reads_after_end() const { return reads_after_end_; }

private:
    static int read(void* context, int timeout_ms) {
        auto* self = static_cast<ScriptedTerminal*>(context);
        if (self->next_ == self->script_.size()) {
            ++self->reads_after_end_;
            return KEY_BYTE_END;
        }
        Arrival& arrival = self->script_[self->next_];
        if (timeout_ms >= 0 && arrival.delay_ms > timeout_ms) {
            arrival.delay_ms -= timeout_ms;
            return KEY_BYTE_NONE;
        }
        ++self->next_;
        return arrival.byte;
    }

    std::vector<Arrival> script_;
    size_t next_ = 0;
    int reads_after_end_ = 0;
};

// Bytes that arrive together, as a terminal sends one key's sequence.
std::vector<Arrival> burst(const std::string& bytes) {
    std::vector<Arrival> script;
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
    if (!script.empty()) script.front().delay_ms = PAUSE;
    return script;
}

// The bytes, the first of them after a stall of a slow line: 1.5 s.
std::vector<Arrival> after_long_silence(const std::string& bytes) {
    std::vector<Arrival> script = burst(bytes);
    if (!script.empty()) script.front().delay_ms = 1500;
    return script;
}

// Pauses of the given length before each byte after the first.
std::vector<Arrival> spaced(const std::string& bytes, int delay_ms) {
    std::vector<Arrival> script = burst(bytes);
    for (size_t i = 1; i < script.size(); ++i) script[i].delay_ms = delay_ms;
    return script;
}

struct TranslatorSetup {
    int erase_char = 127;
    const KeyTable* table = nullptr;
    int gap_ms = -1;  // -1: the translator's default
    bool utf8 = false;
};

std::vector<int> keys_of(std::vector<Arrival> script, const TranslatorSetup& setup) {
    ScriptedTerminal terminal(std::move(script));
    KeyTranslator translator;
    key_translator_init(translator, setup.erase_char);
    if (setup.table != nullptr) key_translator_use_table(translator, setup.table);
    if (setup.gap_ms >= 0) key_translator_set_gap(translator, setup.gap_ms);
    key_translator_set_utf8(translator, setup.utf8);
    std::vector<int> keys;
    for (int key; (key = key_translator_next(translator, terminal.source())) != KEY_BYTE_END;) {
        keys.push_back(key);
        if (keys.size() > 100) break;  // a translator that never ends
    }
    return keys;
}

std::vector<int> keys_of(std::vector<Arrival> script, int erase_char = 127) {
    TranslatorSetup setup;
    setup.erase_char = erase_char;
    return keys_of(std::move(script), setup);
}

struct KeyCase {
    const char* name;
    std::vector<Arrival> input;
    std::vector<int> expected;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyTranslation : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTranslation, GivesThePcKeyCodes) {
    EXPECT_EQ(keys_of(GetParam().input), GetParam().expected);
}

const std::string ESC = "\x1b";

// Plain bytes, erase and NUL, and the Escape key on its own.
INSTANTIATE_TEST_SUITE_P(
    SingleBytes, KeyTranslation,
    ::testing::Values(
        KeyCase{"PrintableAndControlBytes", burst("aZ9\r\n\x03\x1a\x04\x18"),
                {'a', 'Z', '9', 13, 10, 3, 26, 4, 24}},
        // Outside a UTF-8 locale: a byte of 0xA0 on that begins no UTF-8
        // character is itself; one of 0x80-0x9F, which would fold to a
        // control, is '?'.
        KeyCase{"HighBytesAsTheyAre", burst("\xe9\xff"), {0xE9, 0xFF}},
        KeyCase{"LoneC1BytesAreQuestionMarks", burst("\x9a\x85"), {'?', '?'}},
        KeyCase{"DeleteIsBackspace", burst("\x7f"), {8}},
        KeyCase{"BackspaceStaysBackspace", burst("\b"), {8}},
        KeyCase{"NulIsZeroThenThree", burst(std::string(1, '\0')), {0, 3}},
        KeyCase{"LoneEscapeAfterSilence", burst(ESC) + after_pause("x"), {27, 'x'}},
        KeyCase{"EscapeAtEndOfInput", burst(ESC), {27}},
        KeyCase{"EscapeThenOtherByteIsTwoKeys", burst(ESC + "x"), {27, 'x'}},
        KeyCase{"EscapeThenDeleteTranslatesTheDelete", burst(ESC + "\x7f"), {27, 8}},
        KeyCase{"EscapeEscapeThenArrow", burst(ESC + ESC + "[A"), {27, 0, 72}},
        KeyCase{"EscapeEscapeThenKeyWithoutAltCode", burst(ESC + ESC + "[23~" + ESC + ESC + "x"),
                {27, 0, 133, 27, 27, 'x'}},
        KeyCase{"EscapeEscapeThenSwallowedSequence", burst(ESC + ESC + "[Zx"), {27, 'x'}},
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
        KeyCase{"ModifiedF11KeepsItsCode", burst(ESC + "[23;5~"), {0, 133}},
        KeyCase{"RxvtShiftF3ToF10", burst(ESC + "[25~" + ESC + "[26~" + ESC + "[28~" + ESC +
                                          "[29~" + ESC + "[31~" + ESC + "[34~"),
                {0, 86, 0, 87, 0, 88, 0, 89, 0, 90, 0, 93}},
        KeyCase{"RxvtShiftF3ToF10WithShiftEnding", burst(ESC + "[25$" + ESC + "[34$"),
                {0, 86, 0, 93}},
        KeyCase{"RxvtControlShiftF3IsControlF3", burst(ESC + "[25^" + ESC + "[25@"),
                {0, 96, 0, 96}},
        KeyCase{"RxvtAltFunctionKeys", burst(ESC + ESC + "[11~" + ESC + ESC + "[21~" + ESC +
                                             ESC + "[25~" + ESC + ESC + "OP"),
                {0, 104, 0, 113, 0, 106, 0, 104}}),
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
        // A sequence that has begun waits up to a second for its end, and is
        // swallowed when it does not come.
        KeyCase{"ResumedAfterASilence", burst(ESC + "[1") + after_pause("5~"), {0, 63}},
        // A sequence's tail belongs to it however late it comes; a byte
        // outside its grammar ends it, and it is swallowed.
        KeyCase{"LateTailStaysTheKeys", burst(ESC + "[1") + after_long_silence("5~"), {0, 63}},
        KeyCase{"LateTailOfAModifiedKey", burst(ESC + "[1;") + after_long_silence("5A\r"), {0, 72, 13}},
        KeyCase{"BareIntroducerThenALateFinal", burst(ESC + "[") + after_long_silence("x"), {}},
        KeyCase{"BareIntroducerThenEnter", burst(ESC + "[") + after_long_silence("\r"), {13}},
        KeyCase{"BareSs3ThenEnter", burst(ESC + "O") + after_long_silence("\r"), {13}},
        KeyCase{"EnterInsideSequence", burst(ESC + "[1\r"), {13}},
        KeyCase{"EscapeInsideSequence", burst(ESC + "[1" + ESC + "[B"), {0, 80}},
        KeyCase{"ControlByteAfterLinuxIntroducer", burst(ESC + "[[\r"), {13}},
        KeyCase{"CutOffByEndOfInput", burst(ESC + "[15;"), {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyTranslator, TheTerminalsEraseCharacterIsBackspace) {
    EXPECT_EQ(keys_of(burst("\x15" "a\x7f"), 0x15), (std::vector<int>{8, 'a', 8}));
}

TEST(KeyTranslator, WithoutAnEraseCharacterOnlyDeleteIsBackspace) {
    EXPECT_EQ(keys_of(burst("\x15\x7f"), -1), (std::vector<int>{0x15, 8}));
}

// The keys of a terminal type, as its entry would give them.
KeyTable table_of(const std::vector<std::pair<int, std::string>>& capabilities, int erase_char = 127) {
    TerminfoString strings[TERMINAL_KEY_CAPABILITIES] = {};
    for (const auto& [capability, text] : capabilities) {
        TerminfoString& string = strings[capability];
        string.length = static_cast<uint8_t>(text.size());
        for (size_t i = 0; i < text.size(); ++i) string.bytes[i] = static_cast<unsigned char>(text[i]);
    }
    KeyTable table;
    terminal_keys_from_strings(strings, erase_char, table);
    return table;
}

// An SCO console's keys: letters after Escape [ that the built-in table
// knows as other keys (P-S are F1-F4 there, a-d rxvt's arrows).
const KeyTable SCO = table_of({
    {CAP_KF1, ESC + "[M"}, {CAP_KF4, ESC + "[P"}, {CAP_KF7, ESC + "[S"},
    {CAP_KF11, ESC + "[W"}, {CAP_KF13, ESC + "[Y"}, {CAP_KF15, ESC + "[a"},
    {CAP_KF20, ESC + "[f"}, {CAP_KPP, ESC + "[I"}, {CAP_KNP, ESC + "[G"},
    {CAP_KICH1, ESC + "[L"}, {CAP_KDCH1, "\x7f"}, {CAP_KBS, "\b"}, {CAP_KCUU1, ESC + "[A"},
}, 8);

// A VT100: its F5-F10 and keypad are single-shift letters, a VT52 style
// key is Escape and a letter.
const KeyTable VT100 = table_of({
    {CAP_KF5, ESC + "Ot"}, {CAP_KF10, ESC + "Ox"}, {CAP_KA1, ESC + "Oq"}, {CAP_KA3, ESC + "Os"},
    {CAP_KB2, ESC + "Or"}, {CAP_KC1, ESC + "Op"}, {CAP_KC3, ESC + "On"}, {CAP_KENT, ESC + "OM"},
    {CAP_KCUB1, ESC + "D"},
});

// rxvt's numbering (F13 is Escape [ 25 ~), and st, whose keypad corners
// send the strings of Home, Page Up, End and Page Down.
const KeyTable RXVT = table_of({{CAP_KF1, ESC + "[11~"}, {CAP_KF13, ESC + "[25~"},
                                {CAP_KF20, ESC + "[34~"}});
const KeyTable ST = table_of({
    {CAP_KHOME, ESC + "[1~"}, {CAP_KPP, ESC + "[5~"}, {CAP_KA1, ESC + "[1~"},
    {CAP_KA3, ESC + "[5~"}, {CAP_KF13, ESC + "[1;2P"}, {CAP_KF20, ESC + "[19;2~"},
});

struct TableCase {
    const char* name;
    const KeyTable* table;
    std::vector<Arrival> input;
    std::vector<int> expected;
};

void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

class TerminalTypeKeys : public ::testing::TestWithParam<TableCase> {};

TEST_P(TerminalTypeKeys, ComeBeforeTheBuiltInSequences) {
    TranslatorSetup setup;
    setup.erase_char = 8;  // the terminals' Backspace
    setup.table = GetParam().table;
    EXPECT_EQ(keys_of(GetParam().input, setup), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, TerminalTypeKeys,
    ::testing::Values(
        TableCase{"EntryWinsWhereTheTablesDisagree", &SCO,
                  burst(ESC + "[M" + ESC + "[P" + ESC + "[S" + ESC + "[a" + ESC + "[f"),
                  {0, 59, 0, 62, 0, 65, 0, 86, 0, 91}},
        TableCase{"KeysTheBuiltInTableLacks", &SCO,
                  burst(ESC + "[W" + ESC + "[Y" + ESC + "[I" + ESC + "[G" + ESC + "[L"),
                  {0, 133, 0, 84, 0, 73, 0, 81, 0, 82}},
        TableCase{"DeleteByteIsTheDeleteKey", &SCO, burst("\x7f\b"), {0, 83, 8}},
        TableCase{"OtherSequencesStillTranslate", &SCO,
                  burst(ESC + "[A" + ESC + "[B" + ESC + "OP" + ESC + "[1;5A" + ESC + "[Zx"),
                  {0, 72, 0, 80, 0, 59, 0, 72, 'x'}},
        TableCase{"SingleShiftFunctionKeys", &VT100, burst(ESC + "Ot" + ESC + "Ox"),
                  {0, 63, 0, 68}},
        TableCase{"KeypadGivesDigitsAndEnter", &VT100,
                  burst(ESC + "Oq" + ESC + "Os" + ESC + "Or" + ESC + "Op" + ESC + "On" + ESC +
                        "OM"),
                  {'7', '9', '5', '1', '3', 13}},
        TableCase{"EscapeAndALetter", &VT100, burst(ESC + "D" + ESC + "x"), {0, 75, 27, 'x'}},
        TableCase{"AltPrefixWithTheEntrysFunctionKey", &VT100, burst(ESC + ESC + "Ot"),
                  {0, 108}},
        TableCase{"Vt220NumberingIsShiftF3Up", &RXVT, burst(ESC + "[25~" + ESC + "[34~"),
                  {0, 86, 0, 93}},
        TableCase{"ShiftParameterNumberingIsShiftF1Up", &ST,
                  burst(ESC + "[1;2P" + ESC + "[19;2~"), {0, 84, 0, 91}},
        TableCase{"StringOfTwoKeysIsTheCursorKey", &ST, burst(ESC + "[1~" + ESC + "[5~"),
                  {0, 71, 0, 73}}),
    [](const auto& info) { return std::string(info.param.name); });

// The operator's erase character is Backspace even where the terminal
// type calls that byte Delete.
TEST(KeyTranslator, TheEraseCharacterWinsOverTheEntry) {
    TranslatorSetup setup;
    setup.erase_char = 127;
    setup.table = &SCO;
    EXPECT_EQ(keys_of(burst("\x7f"), setup), (std::vector<int>{8}));
}

// Single bytes that a key of an old terminal sends (^H for Left, ^J for
// Down) keep their own meaning.
// An old terminal's one-byte keys are those keys, as its own keys send them;
// CR alone stays Enter and the erase character Backspace.
TEST(KeyTranslator, SingleControlBytesOfAnEntryAreItsKeys) {
    const KeyTable adm = table_of({{CAP_KCUB1, "\b"}, {CAP_KCUD1, "\n"}, {CAP_KCUU1, "\x0b"},
                                   {CAP_KDCH1, "\x04"}, {CAP_KENT, "\r"}, {CAP_KBS, "\x7f"}});
    TranslatorSetup setup;
    setup.table = &adm;
    EXPECT_EQ(keys_of(burst("\b\n\x0b\x04\r\x7f"), setup),
              (std::vector<int>{0, 75, 0, 80, 0, 72, 0, 83, 13, 8}));
}

// A longer gap: a sequence whose bytes come slowly is still one key, and a
// lone Escape is known after the longer silence.
TEST(KeyTranslator, TheGapCanBeLonger) {
    TranslatorSetup setup;
    setup.gap_ms = 300;
    EXPECT_EQ(keys_of(spaced(ESC + "[A", 200), setup), (std::vector<int>{0, 72}));
    EXPECT_EQ(keys_of(burst(ESC) + std::vector<Arrival>{{'x', 350}}, setup),
              (std::vector<int>{27, 'x'}));
    EXPECT_EQ(keys_of(spaced(ESC + "[A", 200)), (std::vector<int>{27, '[', 'A'}));
}

TEST(EscapeDelay, IsAWholeNumberOfMillisecondsWithinReason) {
    const std::vector<std::pair<const char*, int>> cases = {
        {"300", 300}, {"0", 0}, {"10000", 10000}, {"025", 25},
        {nullptr, KEY_SEQUENCE_GAP_MS}, {"", KEY_SEQUENCE_GAP_MS}, {"10001", KEY_SEQUENCE_GAP_MS},
        {"-5", KEY_SEQUENCE_GAP_MS}, {"5ms", KEY_SEQUENCE_GAP_MS}, {" 5", KEY_SEQUENCE_GAP_MS},
        {"99999999999999999999", KEY_SEQUENCE_GAP_MS},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(escape_delay_from(text), expected) << (text ? text : "(unset)");
    }
}

TEST(KeyTranslator, EndOfInputIsReportedEveryTimeWithoutReadingAgain) {
    ScriptedTerminal terminal(burst("a"));
    KeyTranslator translator;
    key_translator_init(translator, 127);
    EXPECT_EQ(key_translator_next(translator, terminal.source()), 'a');
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(key_translator_next(translator, terminal.source()), KEY_BYTE_END);
    }
    EXPECT_EQ(terminal.reads_after_end(), 1);
}

TEST(KeyTranslator, SecondCodeOfAKeyIsHandedOutOnTheNextCall) {
    ScriptedTerminal terminal(burst(ESC + "OP"));
    KeyTranslator translator;
    key_translator_init(translator, 127);
    EXPECT_EQ(key_translator_next(translator, terminal.source()), 0);
    EXPECT_EQ(key_translator_next(translator, terminal.source()), 59);
}

}  // namespace

namespace {

// A TeleVideo 925's keys, as its entry gives them.
const KeyTable TVI925 = table_of({{CAP_KF1, "\x01@\r"}, {CAP_KF2, "\x01" "A\r"}, {CAP_KCUU1, "\x0b"},
                                  {CAP_KCUD1, "\x16"}, {CAP_KCUB1, "\b"}, {CAP_KCUF1, "\x0c"},
                                  {CAP_KHOME, "\x1e"}, {CAP_KDCH1, ESC + "W"}});
// ansi.sys and QNX begin their keys with NUL and 0xFF; a VT52 with Escape
// and two bytes; an 8-bit entry with 0x9B.
const KeyTable ANSI_SYS = table_of({{CAP_KCUU1, std::string("\0H", 2)}, {CAP_KF1, std::string("\0;", 2)}});
const KeyTable QNX = table_of({{CAP_KCUU1, "\xff\xa1"}, {CAP_KF1, "\xff\x81"}});
const KeyTable VT52 = table_of({{CAP_KA1, ESC + "?w"}, {CAP_KENT, ESC + "?M"}});
const KeyTable C1 = table_of({{CAP_KCUU1, "\x9b" "A"}, {CAP_KF1, "\x9b" "11~"}});

struct SplitCase {
    const char* name;
    const KeyTable* table;
    std::string key;
    std::vector<int> expected;
};
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitKey : public ::testing::TestWithParam<SplitCase> {};

// A slow link may split a key after any byte, for as long as a serial line
// or a poor network stalls: once the bytes so far can only begin a key's
// string, the rest is waited for, and the Enter after it is Enter. After
// the first byte, which may be a key by itself, only a stall within the
// gap is waited for.
TEST_P(SplitKey, IsOneKeyWhateverByteItIsSplitAfter) {
    const SplitCase& c = GetParam();
    TranslatorSetup setup;
    setup.table = c.table;
    EXPECT_EQ(keys_of(burst(c.key), setup), c.expected) << "in one piece";
    std::vector<int> then_enter = c.expected;
    then_enter.push_back(13);
    for (size_t at = 1; at < c.key.size(); ++at) {
        for (const int stall_ms : {50, 200, 900, 1500, 5000}) {
            if (at == 1 && stall_ms > KEY_SEQUENCE_GAP_MS) continue;
            SCOPED_TRACE("split after byte " + std::to_string(at) + " for " + std::to_string(stall_ms) + " ms");
            std::vector<Arrival> script = burst(c.key + "\r");
            script[at].delay_ms = stall_ms;
            EXPECT_EQ(keys_of(script, setup), then_enter);
        }
    }
    if (c.key.size() > 2) {
        std::vector<Arrival> every_byte = spaced(c.key, 200);
        every_byte[1].delay_ms = 0;
        EXPECT_EQ(keys_of(every_byte, setup), c.expected) << "200 ms between all bytes after the second";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SplitKey,
    ::testing::Values(SplitCase{"ControlUpAsXtermSendsIt", nullptr, ESC + "[1;5A", {0, 72}},
                      SplitCase{"F5AsTheVt220SendsIt", nullptr, ESC + "[15~", {0, 63}},
                      SplitCase{"F1InApplicationMode", nullptr, ESC + "OP", {0, 59}},
                      SplitCase{"TeleVideoF1", &TVI925, "\x01@\r", {0, 59}},
                      SplitCase{"Vt52KeypadEnter", &VT52, ESC + "?M", {13}},
                      SplitCase{"EightBitF1", &C1, "\x9b" "11~", {0, 59}},
                      SplitCase{"AnsiSysF1", &ANSI_SYS, std::string("\0;", 2), {0, 59}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyTranslator, ALoneEscapeThenABracketIsStillEscapeAndText) {
    EXPECT_EQ(keys_of(burst(ESC) + after_pause("[A")), (std::vector<int>{27, '[', 'A'}));
}

// Keys whose strings begin with any byte, a one-byte key among them; the
// control byte typed alone is itself, and CR alone stays Enter.
TEST(KeyTranslator, KeysOfOldTerminalsWhateverTheirFirstByte) {
    TranslatorSetup setup;
    setup.table = &TVI925;
    EXPECT_EQ(keys_of(burst("1\x01@\r\x0b\x16\x1e") + after_pause("\x01") + after_pause("\r"), setup),
              (std::vector<int>{'1', 0, 59, 0, 72, 0, 80, 0, 71, 1, 13}));
    setup.table = &ANSI_SYS;
    EXPECT_EQ(keys_of(burst(std::string("\0H\0;", 4)) + after_pause(std::string("\0", 1)), setup),
              (std::vector<int>{0, 72, 0, 59, 0, 3}));
    setup.table = &QNX;
    EXPECT_EQ(keys_of(burst("\xff\xa1\xff\x81"), setup), (std::vector<int>{0, 72, 0, 59}));
}

// A terminal set to 8-bit controls (a Wyse 520's Home is 0x9B 2 6 ~, its
// entry's khome the 7-bit Escape [ 2 6 ~) sends 0x9B for Escape [ and 0x8F
// for Escape O: read as those, the entry's keys first, in either locale,
// and no byte of the sequence typed. Alone, or before a pause, the byte
// is '?'.
TEST(KeyTranslator, EightBitIntroducersBeginTheirSequences) {
    const KeyTable wy520 = table_of({{CAP_KHOME, ESC + "[26~"}, {CAP_KF1, ESC + "OP"}});
    for (const bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "UTF-8" : "8-bit");
        TranslatorSetup setup;
        setup.table = &wy520;
        setup.utf8 = utf8;
        EXPECT_EQ(keys_of(burst("\x9b" "26~\x8fP\x9b" "A"), setup), (std::vector<int>{0, 71, 0, 59, 0, 72}));
        EXPECT_EQ(keys_of(burst("\x9b") + after_pause("A"), setup), (std::vector<int>{'?', 'A'}));
        EXPECT_EQ(keys_of(burst("\x9b\r"), setup), (std::vector<int>{'?', 13}));
    }
}

// minix numbers its function keys by tens, and its strings say which key
// each is: kf11 sends Shift-F1's string, kf21 Control-F1's. They read as
// the keys their strings name; a VT220 F13 with Shift keeps the number's.
TEST(KeyTranslator, FunctionKeysWhoseStringSaysWhichKeyTheyAre) {
    const KeyTable minix = table_of({{CAP_KF1, ESC + "[11~"}, {CAP_KF11, ESC + "[11;2~"},
                                     {CAP_KF20, ESC + "[21;2~"}, {CAP_KF21, ESC + "[11;5~"},
                                     {CAP_KF39, ESC + "[25;2~"}});
    TranslatorSetup setup;
    setup.table = &minix;
    EXPECT_EQ(keys_of(burst(ESC + "[11~" + ESC + "[11;2~" + ESC + "[21;2~" + ESC + "[11;5~" + ESC + "[25;2~"),
                      setup),
              (std::vector<int>{0, 59, 0, 84, 0, 93, 0, 94, 0, 96}));
}

// Hazeltine's keys begin with a tilde, and a control byte follows: sent
// together they are the key; a tilde typed alone, or followed by a
// character or by a control byte only after the gap, is itself. Two
// printable characters that begin a string stay text.
TEST(KeyTranslator, KeysThatAPrintableCharacterBegins) {
    const KeyTable hazeltine = table_of({{CAP_KCUU1, "~\x0c"}, {CAP_KHOME, "~\x12"}, {CAP_KF1, "ab\x01"}});
    TranslatorSetup setup;
    setup.table = &hazeltine;
    EXPECT_EQ(keys_of(burst("~\x0c~\x12"), setup), (std::vector<int>{0, 72, 0, 71}));
    EXPECT_EQ(keys_of(burst("~a~"), setup), (std::vector<int>{'~', 'a', '~'}));
    EXPECT_EQ(keys_of(burst("~") + after_pause("\x0c"), setup), (std::vector<int>{'~', 12}));
    EXPECT_EQ(keys_of(burst("ab\x01"), setup), (std::vector<int>{'a', 'b', 1}));
}

// Bytes that begin a string of the entry but go on as none are keys of their
// own, in their order.
TEST(KeyTranslator, AStringThatTurnsOutToBeNoneIsReadAgain) {
    TranslatorSetup setup;
    setup.table = &TVI925;
    EXPECT_EQ(keys_of(burst("\x01Z"), setup), (std::vector<int>{1, 'Z'}));
    EXPECT_EQ(keys_of(burst("\x01@x"), setup), (std::vector<int>{1, '@', 'x'}));
}

// A key without a PC meaning is swallowed whole, never typed.
TEST(KeyTranslator, KeysWithoutAPcMeaningAreSwallowed) {
    const KeyTable xterm = table_of({{CAP_KSF, ESC + "[1;2B"}});
    TranslatorSetup setup;
    setup.table = &xterm;
    EXPECT_EQ(keys_of(burst(ESC + "[1;2Bx"), setup), (std::vector<int>{'x'}));
}

struct Utf8Case {
    const char* name;
    std::string typed;
    bool utf8;
    std::vector<int> expected;
};
void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }

class TypedCharacters : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(TypedCharacters, AreOneKeyEachInUtf8) {
    TranslatorSetup setup;
    setup.utf8 = GetParam().utf8;
    EXPECT_EQ(keys_of(burst(GetParam().typed), setup), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, TypedCharacters,
    ::testing::Values(
        Utf8Case{"CyrillicE", "\xd1\x8d\r", true, {'?', 13}},
        Utf8Case{"AccentsThatFoldToControlBytes", "\xc3\xac\xc3\x9c\xc3\x80", true, {'?', '?', '?'}},
        Utf8Case{"ThreeAndFourBytes", "\xe2\x82\xac\xf0\x9f\x98\x80" "a", true, {'?', '?', 'a'}},
        Utf8Case{"CutShort", "\xc3" "A", true, {'?', 'A'}},
        Utf8Case{"StrayContinuation", "\x80" "b", true, {'?', 'b'}},
        // A UTF-8 terminal in another locale (cron, ssh without LANG):
        // a character is one key still, never a Q and an Enter.
        Utf8Case{"OtherLocalesTooForACharacter", "\xd1\x8d", false, {'?'}},
        Utf8Case{"OtherLocalesAnEmoji", "\xf0\x9f\x98\x80\r", false, {'?', 13}},
        Utf8Case{"OtherLocalesALeadAlone", "\xd1x", false, {0xd1, 'x'}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
