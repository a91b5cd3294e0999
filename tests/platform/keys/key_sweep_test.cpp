// Every key of every entry in the machine's terminfo database, typed as the
// terminal sends it, as the
// translator reads it with that entry's table on a terminal whose erase
// character is the one its Backspace key sends: each key with a PC meaning reads as that key, each key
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

// The terminal's erase character, as its line is set up for it: the byte
// its Backspace key sends (kbs, when that is one control byte); else ^H
// where another of its keys sends DEL (as a login that met the terminal's
// Backspace sets it); else DEL, a pseudo-terminal's own.
constexpr int DEL = 127;
int erase_of(const TerminfoString (&strings)[TERMINAL_KEY_CAPABILITIES]) {
    bool del_is_a_key = false;
    for (int capability = 0; capability < TERMINAL_KEY_CAPABILITIES; ++capability) {
        const TerminfoString& string = strings[capability];
        if (std::string(terminal_key_capabilities[capability].name) == "kbs") {
            if (string.length == 1 && (string.bytes[0] < 0x20 || string.bytes[0] == DEL)) return string.bytes[0];
            continue;
        }
        if (string.length == 1 && string.bytes[0] == DEL) del_is_a_key = true;
    }
    return del_is_a_key ? 8 : DEL;
}

// The entries of the standard places, each name once, as the reader finds
// them first.
// An entry's other names are links to its file: each file is taken once,
// under the first of its names in byte order.
std::vector<std::string> every_entry() {
    std::set<std::string> names;
    // Resolved paths already taken, kept across the places so that a file reached from two of them
    // counts once.
    std::set<std::string> files;
    std::set<std::string> seen;
    // The order decides: a name found in an earlier place hides the same name in a later one.
    for (const char* place : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
        // With an error code a missing or unreadable place gives an empty iteration instead of an
        // exception.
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
            // Resolves symbolic links, so that linked names arrive at the same key in first_name.
            const std::string file = std::filesystem::canonical(path, error).string();
            auto [at, added] = first_name.emplace(file, name);
            // If "b" and "a" lead to one file, it ends up under "a" whichever was met first.
            if (!added && name < at->second) at->second = name;
        }
        for (const auto& [file, name] : first_name) {
            // Fails for a file that an earlier place has already supplied, even under another
            // name.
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
    {"TeleVideo", {"tvi", "tv9"}},
    {"Wyse", {"wy"}},
    {"Lear Siegler ADM", {"adm"}},
    {"Hazeltine", {"hz", "hazel"}},
    {"VT52", {"vt52"}},
    {"IBM", {"ibm"}},
    {"HP", {"hp"}},
    {"AT&T", {"att", "tty5", "5420", "4410", "4415", "4418", "4424", "4425", "513", "5620", "610", "630", "730"}},
    {"ansi, ansi.sys", {"ansi", "pc", "nansi", "pcansi"}},
    {"QNX", {"qnx"}},
    {"SCO console", {"scoansi", "putty-sco"}},
    {"cons25", {"cons25"}},
    {"linux", {"linux"}},
    {"vt100, vt220", {"vt1", "vt2", "vt3", "vt4", "vt5"}},
    {"xterm-likes", {"xterm", "rxvt", "screen", "tmux", "konsole", "gnome", "vte", "putty", "st", "foot", "kitty",
                     "alacritty"}},
};
const char* family_of(const std::string& entry) {
    for (const Family& family : FAMILIES) {
        for (const char* prefix : family.prefixes) {
            // rfind with position 0 can match only at the start, so this is a prefix test that
            // does not search the rest of the name.
            if (entry.rfind(prefix, 0) == 0) return family.name;
        }
    }
    return "every other entry";
}

// For keys with a PC meaning, each one tried ends up in exactly one of right, by_rule and wrong.
// The field wrong also takes keys without a meaning that were read as something unexpected.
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
        case KeyRule::TEXT: return "a string that two printable characters begin stays text";
        case KeyRule::SHARED: return "an earlier key has the same string";
        case KeyRule::NONE: break;
    }
    return "";
}

// A source without timing: it ignores the timeout and reports the end right after the last byte,
// so a string that is a lone Escape is settled by the end of input and not by silence.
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
std::vector<int> read_keys(const KeyTable& table, const std::string& string, int erase) {
    std::string sent = string;
    for (char& c : sent) {
        if (c == '\x80') c = '\0';
    }
    Bytes input{sent};
    KeyTranslator translator;
    key_translator_init(translator, erase);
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
        // Room for the longest form, four characters such as \x1b and the closing NUL. ESC [ A is
        // shown as \x1b[A.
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
    std::vector<std::string> typed;
    for (const std::string& entry : entries) {
        TerminfoString strings[TERMINAL_KEY_CAPABILITIES];
        if (!read_key_strings(entry.c_str(), strings)) continue;
        KeyTable table;
        const int erase = erase_of(strings);
        terminal_keys_from_strings(strings, erase, table);
        Figures& family = families[family_of(entry)];
        bool any = false;
        const bool vt220 = numbers_as_vt220(strings);
        for (int capability = 0; capability < TERMINAL_KEY_CAPABILITIES; ++capability) {
            const std::string string = bytes_of(strings[capability]);
            if (string.empty()) continue;
            any = true;
            const char* name = terminal_key_capabilities[capability].name;
            const std::vector<int> own = pc_keys_of(name, vt220, string);
            const KeyReading reading = keys_read_for(strings, capability, erase);
            const std::vector<int> got = reading.rule == KeyRule::TEXT ? std::vector<int>{} : read_keys(table, string, erase);
            for (Figures* figures : {&family, &all}) {
                if (!own.empty()) ++figures->tried;
                if (!own.empty() && got == own) {
                    ++figures->right;
                } else if (reading.rule != KeyRule::NONE && (reading.rule == KeyRule::TEXT || got == reading.keys)) {
                    // The erase character is the entry's Backspace here: a key
                    // that sends it too has Backspace's string.
                    const KeyRule rule = reading.rule == KeyRule::ERASE && erase != DEL ? KeyRule::SHARED
                                                                                        : reading.rule;
                    if (!own.empty()) {
                        ++figures->by_rule;
                        ++figures->rules[rule];
                        if (figures == &all && reading.rule == KeyRule::TEXT) {
                            typed.push_back(entry + " " + name + "=" + shown(string));
                        }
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
    report << "keys with a PC meaning: right (read as it), identical (an earlier key of the entry has the same\n"
              "string, and it reads as that), erase (the erase character stays Backspace), typed (a string\n"
              "that two printable characters begin stays text), other rules, wrong; then the keys without\n"
              "a PC meaning swallowed\n";
    report << std::left << std::setw(16) << "family" << std::right << std::setw(8) << "tried" << std::setw(8)
           << "right" << std::setw(10) << "identical" << std::setw(7) << "erase" << std::setw(7) << "typed"
           << std::setw(7) << "other" << std::setw(7) << "wrong" << std::setw(10) << "swallowed" << std::setw(10)
           << "right or identical\n";
    const auto share = [](const Figures& f) {
        return 100.0 * static_cast<double>(f.right + f.rules.at(KeyRule::SHARED)) /
               static_cast<double>(f.tried > 0 ? f.tried : 1);
    };
    auto line = [&](const std::string& name, Figures& f) {
        for (KeyRule rule : {KeyRule::SHARED, KeyRule::ERASE, KeyRule::TEXT}) f.rules[rule] += 0;
        const long other = f.by_rule - f.rules[KeyRule::SHARED] - f.rules[KeyRule::ERASE] - f.rules[KeyRule::TEXT];
        report << std::left << std::setw(16) << name << std::right << std::setw(8) << f.tried << std::setw(8)
               << f.right << std::setw(10) << f.rules[KeyRule::SHARED] << std::setw(7) << f.rules[KeyRule::ERASE]
               << std::setw(7) << f.rules[KeyRule::TEXT] << std::setw(7) << other << std::setw(7) << f.wrong
               << std::setw(10) << f.swallowed << std::setw(9) << std::fixed << std::setprecision(2) << share(f)
               << "%\n";
    };
    for (auto& [name, figures] : families) line(name, figures);
    line("all", all);
    for (const auto& [rule, count] : all.rules) report << "  " << rule_name(rule) << ": " << count << "\n";
    for (const std::string& t : typed) report << "  typed: " << t << "\n";
    std::cout << report.str();
    RecordProperty("figures", report.str());

    // Every family reads at least 98% of its keys as its PC key or as the
    // identical string's, and all of them at least 99.5%.
    for (auto& [name, figures] : families) EXPECT_GE(share(figures), 98.0) << name;
    EXPECT_GE(share(all), 99.5);
    // Every key reads as its PC key, or as one of the rules says.
    for (const std::string& w : wrong) ADD_FAILURE() << "read wrong: " << w;
    EXPECT_EQ(all.wrong, 0);
    EXPECT_GT(all.tried, 0);
}

}  // namespace
