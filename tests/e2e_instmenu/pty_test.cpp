// instmenu on a real pseudo-terminal, as an operator meets it: raw mode,
// the PC keys, and the terminal put back exactly as it was however the
// program ends.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <sys/wait.h>

#include "menu_screen.h"

namespace {

const std::string INVALID = INVALID_MESSAGE;
// What the program adds at its end when its last line is open, so that the
// shell's prompt starts a line of its own.
const std::string HAND_BACK = "\r\n";

// An xterm in a UTF-8 locale, whatever the test runs in.
RunOptions on_terminal(const std::string& input = "") {
    RunOptions options = instmenu_run(input);
    options.pty = true;
    options.env = {{"TERM", "xterm"}, {"LC_ALL", "C.UTF-8"}};
    return options;
}

// A session whose menu is on the screen and waiting for an answer.
class MenuSession : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session_.wait_for_raw_mode());
        ASSERT_TRUE(session_.read_until("Select- Quit,#:"));
    }

    // What the program writes within a short while, now that a key is in.
    std::string quiet_output() { return session_.read_for(200); }

    TempDir dir_;  // where a core dump would go
    PtySession session_{[this] {
        RunOptions options = on_terminal();
        options.cwd = dir_.path();
        return options;
    }()};
};

class TypedAnswers : public ::testing::TestWithParam<MenuRunCase> {};

// No echo from the terminal, no CR/LF translation either way: the screen
// holds the program's bytes, control bytes shown as their PC glyphs.
TEST_P(TypedAnswers, ReachTheProgramAsPcKeys) {
    expect_menu_run(on_terminal(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TypedAnswers,
    ::testing::Values(
        MenuRunCase{"EnterArrivesAsCarriageReturn", "5\r", 6, "<menu>5\r" + HAND_BACK},
        MenuRunCase{"DeleteActsAsBackspace", "12\x7f" "3\r", 14,
                    "<menu>12\b \b3\r" + HAND_BACK},
        MenuRunCase{"ArrowEndsTheLineUnechoed", "12\x1b[A", 13, "<menu>12" + HAND_BACK},
        MenuRunCase{"FunctionKeyEndsTheLineUnechoed", "3\x1bOP", 4, "<menu>3" + HAND_BACK},
        MenuRunCase{"ControlKeysAreOrdinary", "\x03\x1c\x13\x11\r\x1a\r\x1a\r", 15,
                    "<menu>\u2665\u221f\u203c\u25c4\r" + INVALID + "\u2192\r<menu>\u2192\r" +
                        HAND_BACK}),
    [](const auto& info) { return std::string(info.param.name); });

// Terminals whose keys do not begin with Escape, the serial terminals of
// the multi-user systems first: each key reads as its PC key, a function
// or cursor key ending the line unechoed, as F1 does on an xterm.
struct TerminalTypeCase {
    const char* name;
    const char* term;
    std::string keys;
    int status;
    std::string expected;
};
void PrintTo(const TerminalTypeCase& c, std::ostream* os) { *os << c.name; }

class KeysOfTheTerminalType : public ::testing::TestWithParam<TerminalTypeCase> {};

TEST_P(KeysOfTheTerminalType, ReadAsPcKeys) {
    const TerminalTypeCase& c = GetParam();
    RunOptions options = on_terminal();
    options.env = {{"TERM", c.term}, {"LC_ALL", "C"}};
    expect_menu_run(options, MenuRunCase{c.name, c.keys, c.status, c.expected});
}

INSTANTIATE_TEST_SUITE_P(
    Types, KeysOfTheTerminalType,
    ::testing::Values(
        // Its CR does not reach the line: the answer is 1, as with an xterm's F1.
        TerminalTypeCase{"TeleVideoF1AfterOne", "tvi925", "1\x01@\r", 2, "<menu>1" + HAND_BACK},
        TerminalTypeCase{"TeleVideoUp", "tvi925", "3\x0b", 4, "<menu>3" + HAND_BACK},
        TerminalTypeCase{"WyseF1", "wy50", "4\x01@\r", 5, "<menu>4" + HAND_BACK},
        // Down is LF on an ADM-3A: an arrow, not an echoed line feed.
        TerminalTypeCase{"AdmDownIsNoLineFeed", "adm3a", "2\n", 3, "<menu>2" + HAND_BACK},
        TerminalTypeCase{"AnsiSysUp", "ansi.sys", std::string("5\0H", 3), 6, "<menu>5" + HAND_BACK}),
    [](const auto& info) { return std::string(info.param.name); });

// In a UTF-8 locale a typed character is one key, '?': no letter of another
// alphabet ends the line or the program.
INSTANTIATE_TEST_SUITE_P(
    Characters, TypedAnswers,
    ::testing::Values(
        MenuRunCase{"CyrillicLetterIsNoQuit", "\xd1\x8d\r\rq\r", 15,
                    "<menu>?\r" + INVALID + "\r<menu>q\r" + HAND_BACK},
        MenuRunCase{"AccentedLettersEndNoLine", "\xc3\xac\xc3\x9c\xc3\x80\r\rq\r", 15,
                    "<menu>???\r" + INVALID + "\r<menu>q\r" + HAND_BACK}),
    [](const auto& info) { return std::string(info.param.name); });

// Nobody reads the terminal (a frozen connection): the program is stuck in
// a write when it is killed, and still ends at once, the terminal restored.
class KilledWhileOutputIsStuck : public ::testing::TestWithParam<int> {};

TEST_P(KilledWhileOutputIsStuck, EndsWithinASecond) {
    PtySession session(on_terminal());
    ASSERT_TRUE(session.wait_for_raw_mode());
    ASSERT_TRUE(session.read_until("Select- Quit,#:"));
    expect_killed_while_output_is_stuck(session, "x\r\r", GetParam());  // the menu drawn again
}

INSTANTIATE_TEST_SUITE_P(Signals, KilledWhileOutputIsStuck, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

TEST_F(MenuSession, TerminalIsRawWhileTheProgramRuns) {
    const struct termios raw = session_.terminal_settings();
    EXPECT_EQ(raw.c_lflag & (ECHO | ECHONL | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(raw.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP), 0u);
    EXPECT_EQ(raw.c_oflag & OPOST, 0u);
    EXPECT_EQ(raw.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(raw.c_cc[VMIN], 1);
    EXPECT_EQ(raw.c_cc[VTIME], 0);
    session_.type("q\r");
    EXPECT_EQ(session_.wait().exit_status, 15);
}

TEST_F(MenuSession, ArrowKeyLeavesNoStrayCharacters) {
    session_.type("1\x1b[B");
    EXPECT_EQ(quiet_output(), "1" + HAND_BACK);
    EXPECT_EQ(session_.wait().exit_status, 2);
}

TEST_F(MenuSession, SettingsAreRestoredAfterAChoice) {
    session_.type("99\r");
    const RunResult result = session_.wait();
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_TRUE(same_settings(session_.settings_at_start(), session_.terminal_settings()));
    EXPECT_TRUE(result.output.ends_with("#:99\r" + HAND_BACK));
}

// The answer echoes every key, Escape included, as the DOS screen shows it:
// Escape then c is a glyph and a letter, not a command that resets the
// terminal, and F11's second code (133, 5 once masked to 7 bits), echoed
// at the message's wait, is a glyph, not the ENQ that makes a terminal
// type its answerback. Where the locale has no UTF-8 the glyphs are '?'.
struct EchoCase {
    const char* name;
    const char* locale;
    std::string keys;
    std::string expected;
};

void PrintTo(const EchoCase& c, std::ostream* os) { *os << c.name; }

class EchoedControls : public ::testing::TestWithParam<EchoCase> {};

TEST_P(EchoedControls, ShowAsGlyphs) {
    RunOptions options = on_terminal(GetParam().keys);
    for (auto& [variable, value] : options.env) {
        if (variable == "LC_ALL") value = GetParam().locale;
    }
    const RunResult result = run_program(options);
    EXPECT_EQ(result.exit_status, 15);
    EXPECT_TRUE(same_bytes(expand_screens(GetParam().expected), result.output));
    EXPECT_EQ(result.output.find_first_of(std::string("\x1b\x05", 2)), std::string::npos);
}

const std::string ESCAPE_C = "\x1b" "c\r\rq\r";
const std::string F11 = "\x1b[23~\rq\r";

INSTANTIATE_TEST_SUITE_P(
    Locales, EchoedControls,
    ::testing::Values(
        EchoCase{"EscapeUtf8", "C.UTF-8", ESCAPE_C,
                 "<menu>\u2190" "c\r" + INVALID + "\r<menu>q\r" + HAND_BACK},
        EchoCase{"EscapeCLocale", "C", ESCAPE_C, "<menu>?c\r" + INVALID + "\r<menu>q\r" + HAND_BACK},
        EchoCase{"F11Utf8", "C.UTF-8", F11, "<menu>" + INVALID + "\u2663\r<menu>q\r" + HAND_BACK},
        EchoCase{"F11CLocale", "C", F11, "<menu>" + INVALID + "?\r<menu>q\r" + HAND_BACK}),
    [](const auto& info) { return std::string(info.param.name); });

// Letters of other alphabets, an emoji and a byte of 0x80-0x9F, typed on a
// UTF-8 terminal in the C locale and in C.UTF-8: each is one '?' of the
// answer. None quits (0x9A folded to 7 bits would be ^Z) and none ends the
// line: the answer ends with Enter, as an invalid one.
struct TypedCharacterCase {
    const char* name;
    std::string bytes;
};
void PrintTo(const TypedCharacterCase& c, std::ostream* os) { *os << c.name; }

class TypedCharacters : public ::testing::TestWithParam<std::tuple<TypedCharacterCase, const char*>> {};

TEST_P(TypedCharacters, AreOneQuestionMarkOfTheAnswer) {
    const auto& [c, locale] = GetParam();
    RunOptions options = on_terminal(c.bytes + "\r\rq\r");
    for (auto& [variable, value] : options.env) {
        if (variable == "LC_ALL") value = locale;
    }
    const RunResult result = run_program(options);
    EXPECT_EQ(result.exit_status, 15);
    EXPECT_TRUE(same_bytes(expand_screens("<menu>?\r" + INVALID + "\r<menu>q\r" + HAND_BACK),
                           result.output));
}

INSTANTIATE_TEST_SUITE_P(
    Locales, TypedCharacters,
    ::testing::Combine(::testing::Values(TypedCharacterCase{"CyrillicE", "\xd1\x8d"},
                                         TypedCharacterCase{"UUmlaut", "\xc3\x9c"},
                                         TypedCharacterCase{"Emoji", "\xf0\x9f\x98\x80"},
                                         TypedCharacterCase{"LoneC1Byte", "\x9a"}),
                       ::testing::Values("C", "C.UTF-8")),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::string(std::get<1>(info.param)) == "C" ? "CLocale" : "Utf8");
    });

// Over a slow line the bytes of an arrow key come apart. With ESCDELAY
// longer than the gaps the arrow is still one key and ends the answer
// unseen; with the usual short wait it is Escape, '[' and 'A', echoed as
// part of the answer.
struct SlowArrowCase {
    const char* name;
    const char* escape_delay;  // null: not set
    std::string then_typed;
    int status;
    std::string expected;
};

void PrintTo(const SlowArrowCase& c, std::ostream* os) { *os << c.name; }

class SlowArrow : public ::testing::TestWithParam<SlowArrowCase> {};

TEST_P(SlowArrow, ReadsAsEscapeDelayTells) {
    const SlowArrowCase& c = GetParam();
    RunOptions options = on_terminal();
    if (c.escape_delay != nullptr) options.env.push_back({"ESCDELAY", c.escape_delay});
    PtySession session(options);
    ASSERT_TRUE(session.wait_for_raw_mode());
    ASSERT_TRUE(session.read_until("Select- Quit,#:"));
    session.type("1\x1b");
    for (const char* rest : {"[", "A"}) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        session.type(rest);
    }
    session.type(c.then_typed);
    const RunResult result = session.wait();
    EXPECT_EQ(result.exit_status, c.status);
    EXPECT_TRUE(same_bytes(expand_screens(c.expected), result.output));
}

INSTANTIATE_TEST_SUITE_P(
    Gaps, SlowArrow,
    ::testing::Values(
        SlowArrowCase{"LongerEscapeDelay", "300", "", 2, "<menu>1" + HAND_BACK},
        SlowArrowCase{"UsualWait", nullptr, "\r", 2, "<menu>1\u2190[A\r" + HAND_BACK}),
    [](const auto& info) { return std::string(info.param.name); });

// Killed from outside: the terminal is put back and the program still dies
// of the signal, so its caller sees how it ended.
class KilledFromOutside : public MenuSession, public ::testing::WithParamInterface<int> {};

TEST_P(KilledFromOutside, RestoresTheTerminalAndDiesOfTheSignal) {
    session_.send_signal(GetParam());
    const RunResult result = session_.wait();
    EXPECT_EQ(result.signal, GetParam());
    EXPECT_TRUE(same_settings(session_.settings_at_start(), session_.terminal_settings()));
    // The prompt's line is ended for the shell as at a normal end.
    EXPECT_TRUE(result.output.ends_with("Select- Quit,#:" + HAND_BACK));
}

INSTANTIATE_TEST_SUITE_P(Signals, KilledFromOutside,
                         ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM,
                                           SIGSEGV, SIGABRT),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

TEST_F(MenuSession, SignalDuringTheMessageWaitAlsoRestores) {
    session_.type("0\r");
    ASSERT_TRUE(session_.read_until("Please Enter RTN to Continue:"));
    session_.send_signal(SIGTERM);
    EXPECT_EQ(session_.wait().signal, SIGTERM);
    EXPECT_TRUE(same_settings(session_.settings_at_start(), session_.terminal_settings()));
}

// The rows of a screen as written: the lines between its line breaks,
// without their trailing blanks, from the first that holds anything.
std::vector<std::string> rows_of(const std::string& bytes) {
    std::vector<std::string> rows;
    size_t at = 0;
    for (;;) {
        const size_t end = bytes.find("\r\n", at);
        std::string row = bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
        while (!row.empty() && row.back() == ' ') row.pop_back();
        if (!rows.empty() || !row.empty()) rows.push_back(row);
        if (end == std::string::npos) break;
        at = end + 2;
    }
    return rows;
}

// Signals that do not end the program interrupt its wait for a key; the
// wait goes on, and is not taken for the end of input. Once continued, the
// program draws its screen again, as it was, the cursor after the prompt:
// the shell may have written over it meanwhile.
TEST_F(MenuSession, StopContinueAndResizeDoNotEndTheInput) {
    const std::string first = session_.output();
    for (int signal_number : {SIGSTOP, SIGCONT, SIGWINCH, SIGCHLD}) {
        session_.send_signal(signal_number);
    }
    const std::string again = quiet_output();
    // A line break for each of the 25 rows first, as the program clears a
    // screen.
    std::string breaks;
    for (int row = 0; row < 25; ++row) breaks += "\r\n";
    EXPECT_EQ(again.rfind(breaks, 0), 0u) << again;
    EXPECT_EQ(rows_of(again), rows_of(first));
    EXPECT_EQ(again.substr(again.size() - 15), "Select- Quit,#:");
    session_.type("4\r");
    EXPECT_EQ(session_.wait().exit_status, 5);
}

// ^Z at the prompt with an answer begun, then fg: the screen comes back
// with the answer as typed, and the answer goes on.
TEST_F(MenuSession, AfterAStopTheScreenIsDrawnAgainWithTheAnswerBegun) {
    session_.type("1");
    ASSERT_TRUE(session_.read_until("1"));
    const std::string before = session_.output();
    session_.send_signal(SIGTSTP);
    session_.read_for(200);
    session_.send_signal(SIGCONT);
    const std::string again = session_.read_for(300);
    const std::vector<std::string> rows = rows_of(again);
    ASSERT_FALSE(rows.empty()) << again;
    EXPECT_EQ(rows.back(), "Select- Quit,#:1");
    const std::vector<std::string> shown = rows_of(before);
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.end() - 1),
              std::vector<std::string>(shown.begin(), shown.end() - 1));
    session_.type("0\r");
    EXPECT_EQ(session_.wait().exit_status, 11);
}

// A shell that takes the terminal back while the program is stopped sets
// its own settings; once continued, the program is in raw mode again.
TEST_F(MenuSession, ContinuedAfterAStopTheTerminalIsRawAgain) {
    session_.send_signal(SIGSTOP);
    int status = 0;
    ASSERT_EQ(waitpid(session_.pid(), &status, WUNTRACED), session_.pid());
    ASSERT_TRUE(WIFSTOPPED(status));
    session_.set_terminal_settings(session_.settings_at_start());
    session_.send_signal(SIGCONT);
    ASSERT_TRUE(session_.wait_for_raw_mode());
    // Raw mode comes back before the screen is drawn again; the answer is
    // typed once the prompt is there, so its echo is all that follows.
    ASSERT_TRUE(session_.read_until("Select- Quit,#:"));
    session_.type("4\r");
    EXPECT_EQ(quiet_output(), "4\r" + HAND_BACK);
    EXPECT_EQ(session_.wait().exit_status, 5);
}

// The terminal hanging up is the end of input, not a kill: quit, 15.
TEST_F(MenuSession, HangUpQuits) {
    session_.close_input();
    const RunResult result = session_.wait();
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exit_status, 15);
}

TEST_F(MenuSession, HangUpDuringTheMessageWaitQuits) {
    session_.type("x\r");
    ASSERT_TRUE(session_.read_until("Please Enter RTN to Continue:"));
    session_.close_input();
    EXPECT_EQ(session_.wait().exit_status, 15);
}

// A kill that comes the moment the terminal has gone raw must find the way
// back already in place. The window is narrow, so it is tried many times.
TEST(TerminalStart, SignalRightAfterTheSwitchStillRestores) {
    int left_raw = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        PtySession session(on_terminal());
        ASSERT_TRUE(session.wait_for_raw_mode());
        session.send_signal(SIGTERM);
        EXPECT_EQ(session.wait().signal, SIGTERM);
        if (!same_settings(session.settings_at_start(), session.terminal_settings())) ++left_raw;
    }
    EXPECT_EQ(left_raw, 0);
}

// The terminal's own erase character is Backspace too, beside DEL.
TEST(TerminalStart, TheTerminalsEraseCharacterIsBackspace) {
    PtySession session(on_terminal(),
                       [](struct termios& settings) { settings.c_cc[VERASE] = '='; });
    ASSERT_TRUE(session.wait_for_raw_mode());
    session.type("12=3\r");
    const RunResult result = session.wait();
    EXPECT_EQ(result.exit_status, 14);
    EXPECT_TRUE(same_bytes(expand_screens("<menu>12\b \b3\r" + HAND_BACK), result.output));
}

TEST(TerminalStart, KeysTypedBeforeRawModeAreKept) {
    PtySession session(on_terminal());
    // Typed at once, before the program is likely to have switched modes;
    // the Enter comes once it has.
    session.type("7");
    ASSERT_TRUE(session.wait_for_raw_mode());
    session.type("\r");
    EXPECT_EQ(session.wait().exit_status, 8);
}

}  // namespace
