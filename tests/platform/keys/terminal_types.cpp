#include "terminal_types.h"

#include <cstdio>
#include <cstdlib>

const std::vector<TerminalType> TERMINAL_TYPES = {
    {"xterm", "ncurses-base", 1, {}},
    {"xterm-256color", "ncurses-base", 1, {}},
    {"vt100", "ncurses-base", 1, {}},
    {"vt220", "ncurses-base", 3, {}},
    {"linux", "ncurses-base", 3, {}},
    {"screen", "ncurses-base", 1, {}},
    {"tmux-256color", "ncurses-base", 1, {}},
    {"rxvt-unicode", "ncurses-base", 3, {}},
    {"putty", "ncurses-term", 3, {}},
    {"konsole", "ncurses-term", 1, {}},
    {"vte-256color", "ncurses-term", 1, {}},
    // st's keypad corners send what Home, Page Up, End and Page Down send.
    {"st", "ncurses-term", 1,
     {{CAP_KA1, CAP_KHOME}, {CAP_KA3, CAP_KPP}, {CAP_KC1, CAP_KEND}, {CAP_KC3, CAP_KNP}}},
    {"alacritty", "ncurses-term", 1, {}},
    {"xterm-kitty", "kitty-terminfo", 1, {}},
    {"foot", "foot-terminfo", 1, {}},
    {"nsterm", "ncurses-term", 3, {}},
    {"cygwin", "ncurses-base", 3, {}},
    {"ansi", "ncurses-base", 1, {}},
    // The SCO console's F13-F24 are its shifted F1-F12.
    {"scoansi", "ncurses-term", 1, {}},
    {"sun", "ncurses-base", 1, {}},
};


namespace {

std::vector<int> own_keys(const TerminalType& type, int capability) {
    if (capability >= CAP_KF1 && capability <= CAP_KF10) return {0, 59 + capability - CAP_KF1};
    if (capability >= CAP_KF13 && capability <= CAP_KF20) {
        // Shift-F1 is 84.
        return {0, 84 + type.f13_is_shift_f - 1 + capability - CAP_KF13};
    }
    switch (capability) {
        case CAP_KF11: return {0, 133};
        case CAP_KF12: return {0, 134};
        case CAP_KCUU1: return {0, 72};
        case CAP_KCUD1: return {0, 80};
        case CAP_KCUB1: return {0, 75};
        case CAP_KCUF1: return {0, 77};
        case CAP_KHOME: return {0, 71};
        case CAP_KEND: return {0, 79};
        case CAP_KPP: return {0, 73};
        case CAP_KNP: return {0, 81};
        case CAP_KICH1: return {0, 82};
        case CAP_KDCH1: return {0, 83};
        case CAP_KBS: return {8};
        case CAP_KA1: return {'7'};
        case CAP_KA3: return {'9'};
        case CAP_KB2: return {'5'};
        case CAP_KC1: return {'1'};
        case CAP_KC3: return {'3'};
        case CAP_KENT: return {13};
        default: return {};
    }
}

}  // namespace

std::vector<int> pc_keys_of(const TerminalType& type, int capability) {
    for (const auto& [shared, owner] : type.read_as) {
        if (shared == capability) return own_keys(type, owner);
    }
    return own_keys(type, capability);
}

bool package_installed(const std::string& package) {
    const std::string command =
        "dpkg-query -W -f='${Status}' " + package + " 2>/dev/null | grep -q 'install ok installed'";
    return std::system(command.c_str()) == 0;
}

namespace {

unsigned char entry_buffer[TERMINFO_ENTRY_MAX + 1];

}  // namespace

std::string system_entry(const char* name) {
    const long size = terminfo_load(name, TerminfoPlaces{}, entry_buffer, sizeof entry_buffer);
    if (size < 0) return {};
    return std::string(reinterpret_cast<const char*>(entry_buffer), static_cast<size_t>(size));
}

bool read_key_strings(const char* name, TerminfoString (&strings)[TERMINAL_KEY_CAPABILITIES]) {
    const std::string entry = system_entry(name);
    uint16_t numbers[TERMINAL_KEY_CAPABILITIES];
    for (int i = 0; i < TERMINAL_KEY_CAPABILITIES; ++i) numbers[i] = terminal_key_capabilities[i].number;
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
        if (c == '-') c = '_';
    }
    return name;
}
