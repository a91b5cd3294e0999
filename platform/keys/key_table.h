// The keys of one terminal type: the strings its keys send and the PC keys
// they stand for. The translator looks here before its own table of the
// common terminal families, so that where the two disagree this one wins.
#pragma once

#include <cstdint>

#include "platform/keys/key_sequences.h"

constexpr int KEY_STRING_MAX = 20;
// The standard key capabilities and the extended ones of an entry.
constexpr int KEY_TABLE_MAX = 400;

struct TableKey {
    uint8_t length;
    unsigned char string[KEY_STRING_MAX];
    // A key that gives one code of its own (a keypad digit, Enter,
    // Backspace), or 0 for a key that gives 0 and a scan code from codes.
    uint8_t key_code;
    KeyCodes codes;
    bool swallowed;  // a key with no PC meaning: no key at all
};

// Where two keys have the same string, the first one counts.
struct KeyTable {
    TableKey keys[KEY_TABLE_MAX];
    int count;
};

// The key whose string is exactly these bytes, or null.
const TableKey* key_table_find(const KeyTable& table, const unsigned char* bytes, int length);

// True when some key's string is longer than length and begins with these
// bytes.
bool key_table_continues(const KeyTable& table, const unsigned char* bytes, int length);
