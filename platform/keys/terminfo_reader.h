// A small reader of compiled terminfo entries (the term(5) format), for the
// key strings of the operator's terminal type. Fixed buffers only: an
// entry that does not fit, or that is damaged, is not used.
#pragma once

#include <cstddef>
#include <cstdint>

// The largest entry there is: 4096 bytes in the legacy format, 32768 in
// the format with 32-bit numbers.
constexpr size_t TERMINFO_LEGACY_MAX = 4096;
constexpr size_t TERMINFO_ENTRY_MAX = 32768;

// A capability string longer than this is taken as absent.
constexpr int TERMINFO_STRING_MAX = 20;

struct TerminfoString {
    uint8_t length;  // 0: absent, cancelled or too long
    unsigned char bytes[TERMINFO_STRING_MAX];
};

// Reads the string capabilities numbered numbers[0..count-1] (their places
// in the standard order) out of a compiled entry. False, with nothing
// filled in, when the entry is damaged or larger than its format allows.
bool terminfo_strings(const unsigned char* entry, size_t size, const uint16_t* numbers, int count,
                      TerminfoString* out);

// ncurses' extended capabilities, after the standard sections: calls
// each(name, value, context) for every extended string capability (a
// value longer than TERMINFO_STRING_MAX, absent or cancelled has length 0).
// False when the entry has no extended section, or a damaged one, and then
// nothing is called.
using TerminfoExtendedString = void (*)(const char* name, const TerminfoString& value, void* context);
bool terminfo_extended_strings(const unsigned char* entry, size_t size, TerminfoExtendedString each,
                               void* context);

// Where compiled entries are looked for, in this order: terminfo (one
// directory), home's .terminfo, each directory of terminfo_dirs (colon
// separated; an empty one is /usr/share/terminfo), then /etc/terminfo,
// /lib/terminfo and /usr/share/terminfo. Any of them may be null or empty.
struct TerminfoPlaces {
    const char* terminfo;
    const char* home;
    const char* terminfo_dirs;
};

// TERMINFO, HOME and TERMINFO_DIRS.
TerminfoPlaces terminfo_places_from_environment();

// Reads the entry of the terminal type name: the first file found in the
// places, as dir/x/name or dir/78/name (the first letter, or its hex
// code). Returns the size read, or -1 when there is none or the first one
// found cannot be read, or fills the whole buffer (so an entry of up to
// TERMINFO_ENTRY_MAX bytes needs one byte more). The file is opened and
// read once, without looking at it first.
long terminfo_load(const char* name, const TerminfoPlaces& places, unsigned char* buffer,
                   size_t capacity);
