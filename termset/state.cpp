#include "termset/state.h"

int16_t exit_status = 0;
int16_t station_number = 0;
int16_t console_record = 0;
bool catalog_missing = false;
// Not 0: a handle that was never opened must not close someone else's file
// when the program quits early.
FioHandle catalog_handle = -1;
FioHandle config_handle = -1;
int16_t catalog_count = 0;
char catalog_version[7] = {};
char current_terminal[TERMINAL_NAME_LENGTH + 1] = {};
int32_t first_shown = 1;
unsigned char record_buffer[RECORD_SIZE] = {};
char program_version[7] = {};

char catalog_file_name[] = "SCRNDEF.DAT";
char configuration_file_name[] = "CONFIGUR.DAT";
