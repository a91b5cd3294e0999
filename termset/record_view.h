// What the program shows of a catalog header and of a console record. The
// catalog tool shows the same fields and decides them with these functions.
#pragma once

#include <cstdint>

#include "termset/formats.h"

// The catalog version text: at most this many characters of the field.
constexpr uint16_t CATALOG_VERSION_SHOWN = 6;

// Shown for a console record whose first byte is not printable.
constexpr char UNDEFINED_TERMINAL[] = "UNDEFINED";

// The version text of a catalog header held in a record buffer: its first
// 6 characters, up to the NUL, and "01.00" when that is empty or blank.
// version holds CATALOG_VERSION_SHOWN + 1 bytes.
void catalog_version_shown(const unsigned char* header, char* version);

// True when a console record counts as set up: its first byte is a
// printable character (0x20 to 0x7E).
bool console_record_set_up(const unsigned char* record);

// The terminal name a console record shows: its name field up to the NUL
// when set up, else "UNDEFINED". name holds TERMINAL_NAME_LENGTH + 1 bytes
// and is always terminated.
void console_terminal_shown(const unsigned char* record, char* name);
