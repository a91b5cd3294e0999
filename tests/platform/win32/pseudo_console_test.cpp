// The console on a Windows console of its own: this program starts itself
// in a pseudo console, and the child checks what only a console shows.
//   - Key records put into its input come out as the PC's codes, for
//     every key of the table, Control-C and Control-Break included, and
//     a key's repeat count is honoured.
//   - The bytes 0x01-0xFF written to the screen show as their code page
//     437 glyphs, but for those that keep their effect (bell, backspace,
//     tab, line feed and carriage return).
//   - The console's modes are the same after the end as before.
// The child writes what went wrong to a file that the parent prints.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include "platform/console/code_page_437.h"
#include "platform/console/host_console.h"
#include "platform/system/console_device.h"

namespace {

std::FILE* report = nullptr;
int problems = 0;

void problem(const std::string& text) {
    ++problems;
    std::fprintf(report, "%s\n", text.c_str());
}

struct Key {
    std::string name;
    WORD virtual_key;
    wchar_t character;
    DWORD state;
    WORD repeat;
    std::vector<int> codes;
};

constexpr DWORD SHIFT = SHIFT_PRESSED;
constexpr DWORD CTRL = LEFT_CTRL_PRESSED;
constexpr DWORD ALT = LEFT_ALT_PRESSED;

// Every key of the table with each modifier, as a PC gives its codes:
// F1-F10 have codes of their own with Shift, Control and Alt; F11, F12
// and the cursor and editing keys keep theirs.
std::vector<Key> keys_of_the_table() {
    std::vector<Key> keys;
    const struct { const char* name; DWORD state; int offset; } modifiers[] = {
        {"", 0, 0}, {"Shift-", SHIFT, 25}, {"Control-", CTRL, 35}, {"Alt-", ALT, 45}};
    for (const auto& modifier : modifiers) {
        for (int n = 1; n <= 10; ++n) {
            keys.push_back({modifier.name + std::string("F") + std::to_string(n),
                            static_cast<WORD>(VK_F1 + n - 1), 0, modifier.state, 1,
                            {0, 58 + n + modifier.offset}});
        }
        const struct { const char* name; WORD key; int code; } plain[] = {
            {"F11", VK_F11, 133}, {"F12", VK_F12, 134}, {"Up", VK_UP, 72}, {"Down", VK_DOWN, 80},
            {"Left", VK_LEFT, 75}, {"Right", VK_RIGHT, 77}, {"Home", VK_HOME, 71}, {"End", VK_END, 79},
            {"PageUp", VK_PRIOR, 73}, {"PageDown", VK_NEXT, 81}, {"Insert", VK_INSERT, 82},
            {"Delete", VK_DELETE, 83}};
        for (const auto& key : plain) {
            keys.push_back({modifier.name + std::string(key.name), key.key, 0, modifier.state, 1, {0, key.code}});
        }
    }
    keys.push_back({"Enter", VK_RETURN, L'\r', 0, 1, {13}});
    keys.push_back({"Backspace", VK_BACK, 8, 0, 1, {8}});
    keys.push_back({"Escape", VK_ESCAPE, 27, 0, 1, {27}});
    keys.push_back({"Tab", VK_TAB, 9, 0, 1, {9}});
    keys.push_back({"Shift-Tab", VK_TAB, 9, SHIFT, 1, {0, 15}});
    keys.push_back({"Control-C", 'C', 3, CTRL, 1, {3}});
    keys.push_back({"Control-Break", VK_CANCEL, 3, CTRL, 1, {3}});
    keys.push_back({"Control-S", 'S', 19, CTRL, 1, {19}});
    keys.push_back({"Control-@", '2', 0, CTRL, 1, {0, 3}});
    keys.push_back({"Keypad-5", VK_CLEAR, 0, 0, 1, {'5'}});
    keys.push_back({"Letter", 'A', L'a', 0, 1, {'a'}});
    keys.push_back({"Digit", '1', L'1', 0, 1, {'1'}});
    keys.push_back({"Cyrillic", 'T', 0x0435, 0, 1, {'?'}});
    keys.push_back({"Repeated", 'X', L'x', 0, 3, {'x', 'x', 'x'}});
    keys.push_back({"RepeatedF1", VK_F1, 0, 0, 2, {0, 59, 0, 59}});
    keys.push_back({"ShiftAlone", VK_SHIFT, 0, SHIFT, 1, {}});
    return keys;
}

INPUT_RECORD key_record(const Key& key, bool down) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = down;
    record.Event.KeyEvent.wRepeatCount = key.repeat;
    record.Event.KeyEvent.wVirtualKeyCode = key.virtual_key;
    record.Event.KeyEvent.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyW(key.virtual_key, MAPVK_VK_TO_VSC));
    record.Event.KeyEvent.uChar.UnicodeChar = key.character;
    record.Event.KeyEvent.dwControlKeyState = key.state;
    return record;
}

void check_keys(HANDLE input) {
    const std::vector<Key> keys = keys_of_the_table();
    int keys_right = 0;
    for (const Key& key : keys) {
        const INPUT_RECORD records[] = {key_record(key, true), key_record(key, false)};
        DWORD written = 0;
        if (!WriteConsoleInputW(input, records, 2, &written) || written != 2) {
            problem(key.name + ": the key records could not be written");
            continue;
        }
        // A key with no code gives nothing: the Enter after it comes first.
        std::vector<int> expected = key.codes;
        if (expected.empty()) {
            const INPUT_RECORD enter[] = {key_record({"", VK_RETURN, L'\r', 0, 1, {}}, true)};
            WriteConsoleInputW(input, enter, 1, &written);
            expected = {13};
        }
        std::vector<int> got;
        for (size_t i = 0; i < expected.size(); ++i) got.push_back(host_console_read());
        if (got == expected) {
            ++keys_right;
        } else {
            std::string text = key.name + ": got";
            for (int code : got) text += " " + std::to_string(code);
            problem(text);
        }
    }
    std::fprintf(report, "keys: %d of %zu read as their PC codes\n", keys_right, keys.size());
}

// Each byte at the start of a line of its own, then the cell read back.
void check_glyphs(HANDLE output) {
    int glyphs_right = 0;
    int effects = 0;
    for (int byte = 1; byte <= 0xFF; ++byte) {
        const COORD home = {0, 0};
        SetConsoleCursorPosition(output, home);
        DWORD filled = 0;
        FillConsoleOutputCharacterW(output, L'.', 80, home, &filled);
        host_console_write(static_cast<unsigned char>(byte));
        host_console_flush();
        wchar_t cell = 0;
        DWORD read = 0;
        ReadConsoleOutputCharacterW(output, &cell, 1, home, &read);
        const bool keeps_effect = byte == 7 || byte == 8 || byte == 9 || byte == 10 || byte == 13;
        if (keeps_effect) {
            // The byte moves the cursor or rings (a tab blanks the cells it
            // passes); it leaves no glyph of its own.
            if (cell == L'.' || cell == L' ') ++effects;
            else problem("byte " + std::to_string(byte) + " left a glyph");
        } else if (cell == static_cast<wchar_t>(code_page_437[byte])) {
            ++glyphs_right;
        } else {
            problem("byte " + std::to_string(byte) + " shows as U+" + std::to_string(cell) + ", not U+" +
                    std::to_string(code_page_437[byte]));
        }
    }
    std::fprintf(report, "glyphs: %d of 250 bytes show as their glyphs, %d of 5 keep their effect\n",
                 glyphs_right, effects);
}

int run_child(const char* report_path) {
    report = std::fopen(report_path, "w");
    if (report == nullptr) return 3;
    // Standard input and output as a command prompt gives them: the console.
    // (A child of a program whose own are pipes would inherit those.)
    const HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
    const HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    SetStdHandle(STD_INPUT_HANDLE, input);
    SetStdHandle(STD_OUTPUT_HANDLE, output);
    DWORD input_before = 0, output_before = 0;
    if (!GetConsoleMode(input, &input_before) || !GetConsoleMode(output, &output_before)) {
        problem("no console: standard input and output are not the pseudo console");
        std::fclose(report);
        return 1;
    }
    host_console_start();
    DWORD input_raw = 1;
    GetConsoleMode(input, &input_raw);
    if (input_raw != 0) problem("input mode " + std::to_string(input_raw) + " while the program runs, not 0");
    check_keys(input);
    check_glyphs(output);
    console_device_restore();
    DWORD input_after = 0, output_after = 0;
    GetConsoleMode(input, &input_after);
    GetConsoleMode(output, &output_after);
    if (input_after != input_before || output_after != output_before) {
        problem("modes after the end: input " + std::to_string(input_after) + " output " +
                std::to_string(output_after) + ", before: " + std::to_string(input_before) + " " +
                std::to_string(output_before));
    }
    std::fprintf(report, "modes: %s\n", input_after == input_before && output_after == output_before ? "as before" : "changed");
    std::fclose(report);
    return problems == 0 ? 0 : 1;
}

std::string file_text(const std::string& path) {
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "r")) {
        char piece[4096];
        size_t n;
        while ((n = std::fread(piece, 1, sizeof piece, file)) > 0) text.append(piece, n);
        std::fclose(file);
    }
    return text;
}

// Starts this program with --child in a pseudo console of 80 by 25 and
// waits for it, reading what the pseudo console draws so that it never
// holds the child up. The child's exit status, or -1.
int run_in_pseudo_console(const std::string& report_path) {
    HANDLE input_read, input_write, output_read, output_write;
    if (!CreatePipe(&input_read, &input_write, nullptr, 0) || !CreatePipe(&output_read, &output_write, nullptr, 0)) {
        return -1;
    }
    HPCON console = nullptr;
    if (FAILED(CreatePseudoConsole({80, 25}, input_read, output_write, 0, &console))) return -1;
    std::thread drain([output_read] {
        char piece[4096];
        DWORD got = 0;
        while (ReadFile(output_read, piece, sizeof piece, &got, nullptr) && got > 0) {
        }
    });
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<unsigned char> list(size);
    STARTUPINFOEXW start{};
    start.StartupInfo.cb = sizeof start;
    start.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list.data());
    InitializeProcThreadAttributeList(start.lpAttributeList, 1, 0, &size);
    UpdateProcThreadAttribute(start.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, console,
                              sizeof console, nullptr, nullptr);
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --child \"" +
                           std::wstring(report_path.begin(), report_path.end()) + L"\"";
    PROCESS_INFORMATION process{};
    int status = -1;
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, EXTENDED_STARTUPINFO_PRESENT, nullptr,
                       nullptr, &start.StartupInfo, &process)) {
        if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(process.hProcess, &code);
            status = static_cast<int>(code);
        } else {
            TerminateProcess(process.hProcess, 99);
        }
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    ClosePseudoConsole(console);
    CloseHandle(input_write);
    CloseHandle(output_write);
    CloseHandle(input_read);
    drain.join();
    CloseHandle(output_read);
    DeleteProcThreadAttributeList(start.lpAttributeList);
    return status;
}

TEST(PseudoConsole, KeysGlyphsAndModesAreADosConsoles) {
    char base[MAX_PATH];
    ASSERT_NE(GetTempPathA(sizeof base, base), 0u);
    const std::string report_path = std::string(base) + "brevandor-console-" + std::to_string(GetCurrentProcessId());
    const int status = run_in_pseudo_console(report_path);
    const std::string text = file_text(report_path);
    DeleteFileA(report_path.c_str());
    EXPECT_EQ(status, 0) << text;
    std::printf("%s", text.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--child") return run_child(argv[2]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
