// Every key of every entry in the machine's terminfo database, typed as the
// terminal sends it, as the
// translator reads it with that entry's table on a terminal whose erase
// character is DEL: each key with a PC meaning reads as that key, each key
// without one is swallowed, and where a rule makes a string something else
// it is that and counted as such. Prints the figures per family.
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/keys/key_table.h"
#include "platform/keys/key_translator.h"
#include "platform/keys/terminal_keys.h"
#include "terminal_types.h"

namespace {

constexpr int ERASE = 127;  // a pseudo-terminal's erase character

// The entries of the standard places, each name once, as the reader finds
// them first.
// An entry's other names are links to its file: each file is taken once,
// under the first of its names in byte order.
std::vector<std::string> every_entry() {
    std::set<std::string> names;
    std::set<std::string> files;
    std::set<std::string> seen;
    for (const char* place : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
        std::error_code error;
        std::set<std::filesystem::path> paths;
        for (const auto& letter : std::filesystem::directory_iterator(place, error)) {
            if (!letter.is_directory()) continue;
            for (const auto& file : std::filesystem::directory_iterator(letter.path(), error)) paths.insert(file.path());
        }
        std::map<std::string, std::string> first_name;  // file -> name
        for (const auto& path : paths) {
            const std::string name = path.filename().string();
            if (!seen.insert(name).second) continue;  // found in an earlier place
            const std::string file = std::filesystem::canonical(path, error).string();
            auto [at, added] = first_name.emplace(file, name);
            if (!added && name < at->second) at->second = name;
        }
        for (const auto& [file, name] : first_name) {
            if (files.insert(file).second) names.insert(name);
        }
    }
    return {names.begin(), names.end()};
}

struct Family {
    const char* name;
    std::vector<const char*> prefixes;
};

const std::vector<Family> FAMILIES = {
    {"TeleVideo", {"tvi", "tv9"}}, {"Wyse", {"wy"}},           {"Lear Siegler ADM", {"adm"}},
    {"VT52", {"vt52"}},            {"IBM", {"ibm"}},            {"HP", {"hp"}},
    {"AT&T", {"att", "tty5", "5420", "4410", "4415", "4418", "4424", "4425", "513", "5620", "610", "630", "730"}},
    {"ANSI / PC, ansi.sys", {"ansi", "pc", "nansi", "pcansi"}},
    {"QNX", {"qnx"}},              {"SCO console, cons25, PuTTY SCO", {"scoansi", "cons25", "putty-sco"}},
    {"xterm, rxvt, Linux, screen/tmux, VT100-VT510",
     {"xterm", "rxvt", "linux", "screen", "tmux", "vt1", "vt2", "vt3", "vt4", "vt5", "konsole", "gnome",
      "vte", "putty", "st", "foot", "kitty", "alacritty"}},
};

const char* family_of(const std::string& entry) {
    for (const Family& family : FAMILIES) {
        for (const char* prefix : family.prefixes) {
            if (entry.rfind(prefix, 0) == 0) return family.name;
        }
    }
    return "every other entry";
}

struct Figures {
    long tried = 0;       // keys with a PC meaning
    long right = 0;       // read as that key
    long by_rule = 0;     // read as a rule says instead
    long swallowed = 0;   // keys without a PC meaning, read as nothing
    long wrong = 0;
    std::map<KeyRule, long> rules;
};

const char* rule_name(KeyRule rule) {
    switch (rule) {
        case KeyRule::ERASE: return "the erase character stays Backspace";
        case KeyRule::CARRIAGE_RETURN: return "CR alone stays Enter";
        case KeyRule::ESCAPE_ALONE: return "Escape alone stays Escape";
        case KeyRule::TEXT: return "a string that begins with a printable character stays text";
        case KeyRule::SHARED: return "an earlier key has the same string";
        case KeyRule::NONE: break;
    }
    return "";
}

struct Bytes {
    std::string bytes;
    size_t next = 0;
    static int read(void* context, int) {
        auto* self = static_cast<Bytes*>(context);
        if (self->next == self->bytes.size()) return KEY_BYTE_END;
        return static_cast<unsigned char>(self->bytes[self->next++]);
    }
};

// Typed as the terminal sends the string: a compiled entry's \200 is NUL.
std::vector<int> read_keys(const KeyTable& table, const std::string& string) {
    std::string sent = string;
    for (char& c : sent) {
        if (c == '\x80') c = '\0';
    }
    Bytes input{sent};
    KeyTranslator translator;
    key_translator_init(translator, ERASE);
    key_translator_use_table(translator, &table);
    std::vector<int> keys;
    for (int key; (key = key_translator_next(translator, {Bytes::read, &input})) != KEY_BYTE_END;) {
        keys.push_back(key);
    }
    return keys;
}

std::string shown(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        char hex[8];
        std::snprintf(hex, sizeof hex, c < 0x20 || c >= 0x7F ? "\\x%02x" : "%c", c);
        out += hex;
    }
    return out;
}

TEST(EveryTerminfoEntry, ReadsEveryKeyAsItsPcKeyOrAsARuleSays) {
    const std::vector<std::string> entries = every_entry();
    if (entries.size() < 100) GTEST_SKIP() << "the terminfo database holds " << entries.size() << " entries";
    std::map<std::string, Figures> families;
    Figures all;
    long with_keys = 0;
    std::vector<std::string> wrong;
    for (const std::string& entry : entries) {
        TerminfoString strings[TERMINAL_KEY_CAPABILITIES];
        if (!read_key_strings(entry.c_str(), strings)) continue;
        KeyTable table;
        terminal_keys_from_strings(strings, ERASE, table);
        Figures& family = families[family_of(entry)];
        bool any = false;
        const bool vt220 = numbers_as_vt220(strings);
        for (int capability = 0; capability < TERMINAL_KEY_CAPABILITIES; ++capability) {
            const std::string string = bytes_of(strings[capability]);
            if (string.empty()) continue;
            any = true;
            const char* name = terminal_key_capabilities[capability].name;
            const std::vector<int> own = pc_keys_of(name, vt220);
            const KeyReading reading = keys_read_for(strings, capability, ERASE);
            const std::vector<int> got = reading.rule == KeyRule::TEXT ? std::vector<int>{} : read_keys(table, string);
            for (Figures* figures : {&family, &all}) {
                if (!own.empty()) ++figures->tried;
                if (!own.empty() && got == own) {
                    ++figures->right;
                } else if (reading.rule != KeyRule::NONE && (reading.rule == KeyRule::TEXT || got == reading.keys)) {
                    if (!own.empty()) {
                        ++figures->by_rule;
                        ++figures->rules[reading.rule];
                    } else {
                        ++figures->swallowed;
                    }
                } else if (own.empty() && got.empty()) {
                    ++figures->swallowed;
                } else {
                    ++figures->wrong;
                    if (figures == &all && wrong.size() < 20) {
                        wrong.push_back(entry + " " + name + "=" + shown(string));
                    }
                }
            }
        }
        with_keys += any ? 1 : 0;
    }

    std::ostringstream report;
    report << entries.size() << " entries, " << with_keys << " with key capabilities\n";
    report << std::left << std::setw(46) << "family" << "  read right / tried  by rule  swallowed  wrong\n";
    auto line = [&](const std::string& name, const Figures& f) {
        report << std::left << std::setw(46) << name << "  " << std::right << std::setw(7) << f.right << " / "
               << std::setw(6) << f.tried << "  " << std::setw(7) << f.by_rule << "  " << std::setw(9)
               << f.swallowed << "  " << std::setw(5) << f.wrong << "\n";
    };
    for (const auto& [name, figures] : families) line(name, figures);
    line("all", all);
    report << std::fixed << std::setprecision(2) << "read as their PC key: "
           << 100.0 * static_cast<double>(all.right) / static_cast<double>(all.tried > 0 ? all.tried : 1)
           << "% of the keys with a PC meaning\n";
    for (const auto& [rule, count] : all.rules) report << "  " << rule_name(rule) << ": " << count << "\n";
    std::cout << report.str();
    RecordProperty("figures", report.str());

    // Every key reads as its PC key, or as one of the rules says.
    for (const std::string& w : wrong) ADD_FAILURE() << "read wrong: " << w;
    EXPECT_EQ(all.wrong, 0);
    EXPECT_GT(all.tried, 0);
}

}  // namespace
