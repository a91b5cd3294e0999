// The terminal types whose terminfo entries the key tests read from this
// machine's database, and the PC keys their key capabilities stand for.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/keys/terminal_keys.h"

struct TerminalType {
    const char* name;
    const char* package;  // the Debian package that ships the entry
};

inline void PrintTo(const TerminalType& type, std::ostream* os) { *os << type.name; }

extern const std::vector<TerminalType> TERMINAL_TYPES;


// The PC key a capability stands for, by its terminfo name: empty for a key
// with no PC meaning. vt220: the entry numbers its F-keys as the VT220.
std::vector<int> pc_keys_of(const std::string& capname, bool vt220);
// The same for a capability with this string: a function key whose string
// says which key it is and its modifiers (Escape [ n ; m ~) is that key,
// whatever its number (minix numbers its Shift-F1 kf11).
std::vector<int> pc_keys_of(const std::string& capname, bool vt220, const std::string& string);

// Why a key does not read as its own PC key, if it does not.
enum class KeyRule {
    NONE,             // it reads as its PC key (or, with none, as nothing)
    ERASE,            // the erase character stays Backspace
    CARRIAGE_RETURN,  // CR alone stays Enter
    ESCAPE_ALONE,     // Escape alone stays Escape
    TEXT,             // a string that two printable characters begin is text
    SHARED,           // an earlier key has the same string and claims it
};

struct KeyReading {
    std::vector<int> keys;  // the codes a program reads (TEXT: not sent)
    KeyRule rule;
};

// Whether the entry numbers its F-keys as the VT220 does (F13 is Escape [25~).
bool numbers_as_vt220(const TerminfoString (&strings)[TERMINAL_KEY_CAPABILITIES]);

// What a program reads for the capability's string of this entry, on a
// terminal whose erase character is erase_char.
KeyReading keys_read_for(const TerminfoString (&strings)[TERMINAL_KEY_CAPABILITIES], int capability,
                         int erase_char);

// Whether the Debian package is installed here.
bool package_installed(const std::string& package);

// The type's compiled entry from the machine's database (the standard
// places only), or an empty string.
std::string system_entry(const char* name);

// Reads the key strings of the type with the reader under test. False
// when the entry is missing or refused.
bool read_key_strings(const char* name, TerminfoString (&strings)[TERMINAL_KEY_CAPABILITIES]);

// A key string as the bytes it holds.
std::string bytes_of(const TerminfoString& string);

// The name of a test case for the type: its name with '_' for '-'.
std::string type_name(const ::testing::TestParamInfo<TerminalType>& info);
