// Maps an answer line of the installation menu to what the menu does next.
#pragma once

// Exit statuses the installation procedure branches on.
constexpr int STATUS_UTILITIES = 1;  // entry 99; entries 1-13 end with 2-14
constexpr int STATUS_QUIT = 15;

struct MenuChoice {
    enum Kind { EXIT, HELP, INVALID };
    Kind kind;
    int status;  // the exit status when kind is EXIT
};

// Examines at most the first four characters of line, which it cuts,
// upper-cases and rewrites in place. line must have room for 5 bytes.
MenuChoice menu_choice(char* line);
