// Program start-up and exit status.
#pragma once

// Each program defines it; start-up calls it with the command-line text and
// ends the run with its result as exit status.
int program_main(const char* command_line);

// Ends the program at once; the exit status is the low 8 bits of status.
[[noreturn]] void program_exit(int status);
