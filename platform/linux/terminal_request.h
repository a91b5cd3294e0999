// The console terminal's settings handed to the system in one request.
//
// The C library's tcsetattr may ask for the settings before and after the
// change as well (three requests where one does); on Linux this asks the
// kernel directly, elsewhere it is tcsetattr. The record carries the
// settings from the C library's struct termios without its header, which
// cannot be included beside the kernel's.
#pragma once

struct TerminalRequest {
    unsigned long iflag;
    unsigned long oflag;
    unsigned long cflag;
    unsigned long lflag;
    unsigned char line;
    // The control characters, indexed as in the C library's c_cc.
    static constexpr int CONTROL_COUNT = 32;
    unsigned char cc[CONTROL_COUNT];
    int cc_count;  // how many of them are valid
};

// Sets the terminal at descriptor fd at once (no drain, no flush).
// Returns 0, or -1 with errno set.
int terminal_request_set(int fd, const TerminalRequest& settings);
