#include "platform/linux/terminal_mode.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/linux/terminal_request.h"

namespace {

int erase_char = -1;
bool settings_saved = false;
// Set only after the original settings are saved; cleared by the one
// restore. A signal may arrive at any point, hence the atomic type.
volatile sig_atomic_t raw_active = 0;

// No echo, no line editing, no signal or flow-control keys, no CR/LF
// translation in either direction, 8-bit characters, one byte per read.
struct termios raw_settings(const struct termios& original) {
    struct termios raw = original;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

TerminalRequest request_for(const struct termios& settings) {
    TerminalRequest request = {};
    request.iflag = settings.c_iflag;
    request.oflag = settings.c_oflag;
    request.cflag = settings.c_cflag;
    request.lflag = settings.c_lflag;
#ifdef __linux__
    request.line = settings.c_line;
#endif
    static_assert(NCCS <= TerminalRequest::CONTROL_COUNT);
    for (int i = 0; i < NCCS; ++i) request.cc[i] = settings.c_cc[i];
    request.cc_count = NCCS;
    return request;
}

// The keypad mode's strings, written with write(2) alone: a signal handler
// sends them too.
constexpr size_t KEYPAD_MAX = 20;
struct KeypadString {
    unsigned char bytes[KEYPAD_MAX];
    size_t length;
};
KeypadString keypad_transmit;
KeypadString keypad_local;
// What draws the screen again when raw mode comes back after a stop.
void (*volatile on_resume)() = nullptr;

// In one non-blocking write: a terminal whose output nobody reads must not
// hold up a signal's way out. The open file is the shell's too, and finds
// its flags as they were.
void write_keypad(const KeypadString& string) {
    if (string.length == 0) return;
    const int flags = fcntl(STDOUT_FILENO, F_GETFL);
    if (flags < 0 || fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK) != 0) return;
    const ssize_t n = write(STDOUT_FILENO, string.bytes, string.length);
    (void)n;
    fcntl(STDOUT_FILENO, F_SETFL, flags);
}

// Worked out once: the restore in a signal handler only hands them over.
TerminalRequest original_request;
TerminalRequest raw_mode_request;

int set_settings(const TerminalRequest& settings) {
    int result;
    do {
        result = terminal_request_set(STDIN_FILENO, settings);
    } while (result != 0 && errno == EINTR);
    return result;
}

// From a background process group the change would stop the program with
// SIGTTOU and leave the terminal raw; blocked, it goes through. A stop or
// continue that comes meanwhile waits, so that its handler cannot switch
// the terminal back to raw mode behind the restore.
void put_back_original_settings(bool for_good) {
    sigset_t held, previous;
    sigemptyset(&held);
    sigaddset(&held, SIGTTOU);
    sigaddset(&held, SIGTSTP);
    sigaddset(&held, SIGCONT);
    sigprocmask(SIG_BLOCK, &held, &previous);
    write_keypad(keypad_local);
    set_settings(original_request);
    // Marked done only now: a signal whose handler comes in while the
    // settings are being put back must still put them back itself.
    if (for_good) raw_active = 0;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

bool terminal_settings_save() {
    if (raw_active) return false;
    // The query fails on anything but a terminal: it is the test for one.
    struct termios original_settings;
    if (tcgetattr(STDIN_FILENO, &original_settings) != 0) return false;
    const cc_t erase = original_settings.c_cc[VERASE];
    erase_char = erase == _POSIX_VDISABLE ? -1 : erase;
    original_request = request_for(original_settings);
    raw_mode_request = request_for(raw_settings(original_settings));
    settings_saved = true;
    return true;
}

bool terminal_raw_enable() {
    if (raw_active) return false;
    if (!settings_saved && !terminal_settings_save()) return false;
    // A later switch (after a restore for good) asks the terminal again.
    settings_saved = false;
    raw_active = 1;
    // TCSANOW and no flush: keys typed before the switch stay readable.
    if (set_settings(raw_mode_request) != 0) {
        raw_active = 0;
        return false;
    }
    return true;
}

void terminal_raw_disable() {
    if (!raw_active) return;
    const int saved_errno = errno;
    put_back_original_settings(true);
    errno = saved_errno;
}

void terminal_raw_pause() {
    if (!raw_active) return;
    const int saved_errno = errno;
    put_back_original_settings(false);
    errno = saved_errno;
}

void terminal_raw_resume(bool redraw) {
    if (!raw_active) return;
    const int saved_errno = errno;
    // In the background the terminal belongs to someone else; the switch
    // comes with the SIGCONT that brings the program to the foreground.
    if (tcgetpgrp(STDIN_FILENO) == getpgrp()) {
        set_settings(raw_mode_request);
        if (redraw && on_resume != nullptr) on_resume();
        write_keypad(keypad_transmit);
    }
    errno = saved_errno;
}

void terminal_on_resume(void (*redraw)()) { on_resume = redraw; }

void terminal_keypad_set(const unsigned char* transmit, size_t transmit_length, const unsigned char* local,
                         size_t local_length) {
    if (!raw_active || transmit_length > KEYPAD_MAX || local_length > KEYPAD_MAX) return;
    // The way back is known before the terminal changes.
    for (size_t i = 0; i < local_length; ++i) keypad_local.bytes[i] = local[i];
    keypad_local.length = local_length;
    for (size_t i = 0; i < transmit_length; ++i) keypad_transmit.bytes[i] = transmit[i];
    keypad_transmit.length = transmit_length;
    write_keypad(keypad_transmit);
}

int terminal_erase_char() { return erase_char; }
