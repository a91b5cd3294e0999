// The program state shared by start-up, the command loop, the catalog
// screen, the creation of CONFIGUR.DAT and the CONFIG.SYS check, with the
// one failure report and the blank-text test.
#pragma once

#include <cstdint>

#include "fio/fio.h"
#include "termset/formats.h"

// 2: an IBM PC under DOS (CONFIG.SYS check, default terminal "IBM Pc");
// any other value: a multi-user system (default terminal "Televideo 925").
// Fixed when the program is built.
extern const int16_t system_type;
constexpr int16_t SYSTEM_TYPE_PC = 2;

// The station number that stands for a single-user machine (console 0).
constexpr int16_t SINGLE_USER_STATION = 99;

extern int16_t exit_status;
extern int16_t station_number;
extern int16_t console_record;       // CONFIGUR.DAT record of this console
extern bool catalog_missing;
extern FioHandle catalog_handle;     // -1 until SCRNDEF.DAT is open
extern FioHandle config_handle;      // -1 until CONFIGUR.DAT is open
extern int16_t catalog_count;
extern char catalog_version[7];      // at most 6 characters and a NUL
extern char current_terminal[TERMINAL_NAME_LENGTH + 1];  // last byte always NUL
extern int32_t first_shown;          // first catalog entry on the screen
extern unsigned char record_buffer[RECORD_SIZE];
extern char program_version[7];

// The file names as FIO takes them: modifiable texts, upper-cased in place.
extern char catalog_file_name[];       // SCRNDEF.DAT
extern char configuration_file_name[]; // CONFIGUR.DAT

// Prints the FIO error report, waits for one key and ends with status 2.
[[noreturn]] void report_fio_error(int16_t error, const char* file_name);

// Non-zero (-1) when text is empty or holds only spaces; a tab is not blank.
int16_t is_blank(const char* text);
