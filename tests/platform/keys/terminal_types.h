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
    // F13-F20 are Shift-F1 to F8 (1), or Shift-F3 to F10 where the
    // terminal sends F11 and up for Shift-F1 and up (3).
    int f13_is_shift_f;
    // Capabilities whose string the entry also gives to an earlier key, and
    // that therefore read as that key.
    std::vector<std::pair<int, int>> read_as;
};

inline void PrintTo(const TerminalType& type, std::ostream* os) { *os << type.name; }

extern const std::vector<TerminalType> TERMINAL_TYPES;


// The key codes a program reads for the capability's key.
std::vector<int> pc_keys_of(const TerminalType& type, int capability);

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
