/*
 * Works out, for the key tests, which PC codes a program should read when a terminal type sends
 * one of its key strings. read_key_strings loads a type's entry through system_entry and fills an
 * array indexed like terminal_key_capabilities. keys_read_for takes that array and one index,
 * tries its rules in order and falls back to pc_keys_of, where a modifier spelled out in the
 * string beats the number in the capability's name. The whole array must be filled first, as the
 * VT220 check and the search for shared strings look at other elements too.
 */
#include "terminal_types.h"

#include <cstdio>
#include <cstdlib>
#include <map>

// The package decides how a failed read counts: the pty test skips the type when it is not
// installed and fails when it is. Names must stay distinct after type_name's replacements.
const std::vector<TerminalType> TERMINAL_TYPES = {
    {"xterm", "ncurses-base"},       {"xterm-256color", "ncurses-base"},
    {"vt100", "ncurses-base"},       {"vt220", "ncurses-base"},
    {"linux", "ncurses-base"},       {"screen", "ncurses-base"},
    {"tmux-256color", "ncurses-base"}, {"rxvt-unicode", "ncurses-base"},
    {"putty", "ncurses-term"},       {"konsole", "ncurses-term"},
    {"vte-256color", "ncurses-term"}, {"st", "ncurses-term"},
    {"alacritty", "ncurses-term"},   {"xterm-kitty", "kitty-terminfo"},
    {"foot", "foot-terminfo"},       {"nsterm", "ncurses-term"},
    {"cygwin", "ncurses-base"},      {"ansi", "ncurses-base"},
    {"scoansi", "ncurses-term"},     {"sun", "ncurses-base"},
    // Serial terminals of the multi-user systems, and their kin.
    {"tvi925", "ncurses-term"},      {"tvi950", "ncurses-term"},
    {"wy50", "ncurses-term"},        {"wy100", "ncurses-term"},
    {"adm3a", "ncurses-term"},       {"vt52", "ncurses-base"},
    {"ansi.sys", "ncurses-term"},    {"cons25", "ncurses-base"},
    {"qnx", "ncurses-term"},         {"ibm3151", "ncurses-term"},
};

namespace {

// The PC's codes: Fn, and Shift-, Control- and Alt-Fn for F1-F10; F11 and
// F12 have their plain codes only.
int function_code(int n, char modifier) {
    // The modifier is ignored here: Shift-F11 gives 133, like plain F11.
    if (n == 11 || n == 12) return 133 + n - 11;
    // F1-F10 run from 59 to 68, so Shift-F1 is 59 + 25 = 84, Control-F1 94 and Alt-F1 104.
    const int plain = 59 + n - 1;
    switch (modifier) {
        case 'S': return plain + 25;
        case 'C': return plain + 35;
        case 'A': return plain + 45;
        default: return plain;
    }
}

// kfn from kf13 on: by twelves (Shift, Control, Control-Shift, Alt,
// Alt-Shift), or as the VT220 numbers them. The PC takes Alt before Control
// before Shift.
std::vector<int> numbered_function(int n, bool vt220) {
    if (vt220) {
        // kf13 is Shift-F3 here: 61 + 25 = 86. Control starts with F1 at kf23, and kf35 to kf44
        // give Control-F3 to F12 again.
        if (n <= 22) return {0, function_code(n - 10, 'S')};
        if (n <= 34) return {0, function_code(n - 22, 'C')};
        if (n <= 44) return {0, function_code(n - 32, 'C')};
        return {};
    }
    // Pairs with Shift collapse to the other modifier: kf37 is group 2, key 1, and reads as
    // Control-F1, 94. From kf73 on there is no group, hence no key.
    const char by_twelves[] = {'S', 'C', 'C', 'A', 'A'};
    const int group = (n - 13) / 12;
    if (group >= 5) return {};
    return {0, function_code((n - 13) % 12 + 1, by_twelves[group])};
}

// A leading 0 announces an extended key whose code follows; a single value is a plain character.
// Function keys are absent because pc_keys_of computes them.
const std::map<std::string, std::vector<int>> PC_KEYS = {
    {"kcuu1", {0, 72}}, {"kcud1", {0, 80}}, {"kcub1", {0, 75}}, {"kcuf1", {0, 77}},
    {"khome", {0, 71}}, {"kend", {0, 79}},  {"kpp", {0, 73}},   {"knp", {0, 81}},
    {"kich1", {0, 82}}, {"kdch1", {0, 83}}, {"kbs", {8}},       {"kcbt", {0, 15}},
    {"kLFT", {0, 75}},  {"kRIT", {0, 77}},  {"kHOM", {0, 71}},  {"kEND", {0, 79}},
    {"kIC", {0, 82}},   {"kDC", {0, 83}},   {"kPRV", {0, 73}},  {"kNXT", {0, 81}},
    // The keypad with Num Lock on.
    {"ka1", {'7'}}, {"ka3", {'9'}}, {"kb2", {'5'}}, {"kc1", {'1'}}, {"kc3", {'3'}}, {"kent", {13}},
};

}  // namespace

// A function key's string that says which key it is and its modifiers, as
// xterm sends them: Escape [ n ; m ~ (n 11-15, 17-21, 23, 24 for F1-F12) or
// Escape [ 1 ; m P-S (F1-F4), m the modifier bits plus one (Shift 1, Alt 2,
// Control 4). The PC takes Alt before Control before Shift. Empty for any
// other string.
std::vector<int> said_by(const std::string& string) {
    unsigned n = 0, m = 0;
    char final_byte = 0;
    int used = 0;
    // %n does not add to the count of 3 but records how far the scan got, so a string with further
    // bytes is refused. An m of 1 would mean no modifier and is refused too.
    if (std::sscanf(string.c_str(), "\x1b[%u;%u%c%n", &n, &m, &final_byte, &used) != 3 ||
        used != static_cast<int>(string.size()) || m < 2 || m > 8) {
        return {};
    }
    static const std::map<unsigned, int> numbers = {{11, 1}, {12, 2}, {13, 3}, {14, 4}, {15, 5}, {17, 6},
                                                    {18, 7}, {19, 8}, {20, 9}, {21, 10}, {23, 11}, {24, 12}};
    int key = 0;
    if (final_byte == '~' && numbers.count(n) != 0) key = numbers.at(n);
    if (n == 1 && final_byte >= 'P' && final_byte <= 'S') key = final_byte - 'P' + 1;
    if (key == 0) return {};
    // For Escape [ 1 ; 6 P the bits are 5, Shift and Control; Control wins, and F1 becomes 59 + 35
    // = 94.
    const unsigned bits = m - 1;
    const char modifier = (bits & 2) != 0 ? 'A' : (bits & 4) != 0 ? 'C' : (bits & 1) != 0 ? 'S' : ' ';
    return {0, function_code(key, modifier)};
}

std::vector<int> pc_keys_of(const std::string& capname, bool vt220, const std::string& string) {
    if (capname.size() > 2 && capname.compare(0, 2, "kf") == 0) {
        const std::vector<int> said = said_by(string);
        if (!said.empty()) return said;
    }
    return pc_keys_of(capname, vt220);
}

std::vector<int> pc_keys_of(const std::string& capname, bool vt220) {
    // The digit check keeps stoi, which throws when it finds no number, away from other names that
    // begin with kf; those go to the table.
    if (capname.size() > 2 && capname.compare(0, 2, "kf") == 0 &&
        capname.find_first_not_of("0123456789", 2) == std::string::npos) {
        const int n = std::stoi(capname.substr(2));
        // kf0 is F10, code 68.
        if (n == 0) return {0, function_code(10, ' ')};
        if (n <= 12) return {0, function_code(n, ' ')};
        return numbered_function(n, vt220);
    }
    const auto found = PC_KEYS.find(capname);
    return found != PC_KEYS.end() ? found->second : std::vector<int>{};
}

bool numbers_as_vt220(const TerminfoString (&strings)[TERMINAL_KEY_CAPABILITIES]) {
    return bytes_of(strings[CAP_KF13]) == "\x1b[25~";
}

KeyReading keys_read_for(const TerminfoString (&strings)[TERMINAL_KEY_CAPABILITIES], int capability,
                         int erase_char) {
    const std::string string = bytes_of(strings[capability]);
    const bool vt220 = numbers_as_vt220(strings);
    const auto byte0 = static_cast<unsigned char>(string[0]);
    // Tested first, so any capability sending just this byte reads as Backspace, even if an
    // earlier key shares it.
    if (string.size() == 1 && byte0 == erase_char) return {{8}, KeyRule::ERASE};
    if (string == "\r") return {{13}, KeyRule::CARRIAGE_RETURN};
    if (string == "\x1b") return {{27}, KeyRule::ESCAPE_ALONE};
    const auto printable = [](unsigned char c) { return c >= 0x20 && c < 0x7F; };
    // A printable byte followed by an unprintable one is still a key, not text.
    if (printable(byte0) && (string.size() < 2 || printable(static_cast<unsigned char>(string[1])))) {
        return {{}, KeyRule::TEXT};
    }
    // Where two keys have one string, the first claims it.
    for (int earlier = 0; earlier < capability; ++earlier) {
        if (bytes_of(strings[earlier]) == string) {
            // The earlier key's reading stands even when it is empty; this key then reads as
            // nothing too.
            return {pc_keys_of(terminal_key_capabilities[earlier].name, vt220, string), KeyRule::SHARED};
        }
    }
    return {pc_keys_of(terminal_key_capabilities[capability].name, vt220, string), KeyRule::NONE};
}

bool package_installed(const std::string& package) {
    // The shell returns the status of grep, last in the pipeline, so an unknown package or a
    // missing dpkg-query gives false.
    const std::string command =
        "dpkg-query -W -f='${Status}' " + package + " 2>/dev/null | grep -q 'install ok installed'";
    return std::system(command.c_str()) == 0;
}

namespace {

// Each load overwrites this one buffer; system_entry copies the bytes out before the next.
unsigned char entry_buffer[TERMINFO_ENTRY_MAX + 1];

}  // namespace

std::string system_entry(const char* name) {
    const long size = terminfo_load(name, TerminfoPlaces{}, entry_buffer, sizeof entry_buffer);
    if (size < 0) return {};
    // The size is passed because a compiled entry contains zero bytes.
    return std::string(reinterpret_cast<const char*>(entry_buffer), static_cast<size_t>(size));
}

bool read_key_strings(const char* name, TerminfoString (&strings)[TERMINAL_KEY_CAPABILITIES]) {
    const std::string entry = system_entry(name);
    uint16_t numbers[TERMINAL_KEY_CAPABILITIES];
    for (int i = 0; i < TERMINAL_KEY_CAPABILITIES; ++i) numbers[i] = terminal_key_capabilities[i].number;
    // An empty entry stops before the reader runs and leaves strings untouched, so use them only
    // after true.
    return !entry.empty() &&
           terminfo_strings(reinterpret_cast<const unsigned char*>(entry.data()), entry.size(), numbers,
                            TERMINAL_KEY_CAPABILITIES, strings);
}

std::string bytes_of(const TerminfoString& string) {
    return std::string(reinterpret_cast<const char*>(string.bytes), string.length);
}

std::string type_name(const ::testing::TestParamInfo<TerminalType>& info) {
    std::string name = info.param.name;
    for (char& c : name) {
        // GoogleTest accepts only letters, digits and underscores here: ansi.sys becomes ansi_sys.
        if (c == '-' || c == '.') c = '_';
    }
    return name;
}
