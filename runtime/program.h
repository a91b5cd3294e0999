// Program start-up and exit status.
#pragma once

// Each program defines it; start-up calls it with the command-line text and
// ends the run with its result as exit status.
int program_main(const char* command_line);

// Each program defines them: its name, and what --help shows (the usage
// line and what the program does), each line ended by a line feed.
extern const char program_name[];
extern const char program_usage[];

// Ends the program at once; the exit status is the low 8 bits of status.
[[noreturn]] void program_exit(int status);
