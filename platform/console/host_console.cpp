// The POSIX console. On a terminal the keys pass through the PC key
// translation; from a pipe or a file every byte is a key as it stands.
#include "platform/console/host_console.h"

#include <csignal>
#include <cstdlib>
#include <unistd.h>

#include "platform/posix/console_input.h"
#include "platform/console/console_locale.h"
#include "platform/console/console_output.h"
#include "platform/posix/console_signals.h"
#include "platform/host.h"
#include "platform/drive/host_dos.h"
#include "platform/keys/key_translator.h"
#include "platform/keys/terminal_keys.h"
#include "platform/posix/terminal_mode.h"

namespace {

bool translating = false;
KeyTranslator translator;
KeyTable terminal_keys;

void restore_at_exit() {
    console_output_flush();
    console_output_hand_back();
    terminal_raw_disable();
}

bool terminal_keys_looked_up = false;

// The keys of $TERM's terminfo entry come before the built-in sequences.
void load_terminal_keys() {
    terminal_keys_looked_up = true;
    if (terminal_keys_load(std::getenv("TERM"), terminfo_places_from_environment(),
                           terminal_keys)) {
        key_translator_use_table(translator, &terminal_keys);
    }
}

// Every key string of a terminal begins with a control byte or DEL: the
// entry is read when the first such byte comes, before the translator
// looks at it. Typed text and Enter alone never need it, and the start-up
// stays as short as the first screen allows.
bool may_begin_key_string(int byte) { return (byte < 0x20 && byte != '\r') || byte >= 0x7F; }

int read_key_byte(void*, int timeout_ms) {
    const int byte = console_input_byte(timeout_ms);
    if (!terminal_keys_looked_up && byte >= 0 && may_begin_key_string(byte)) load_terminal_keys();
    return byte;
}

constexpr KeyByteSource key_bytes = {read_key_byte, nullptr};

}  // namespace

void host_console_start() {
    static bool started = false;
    if (started) return;
    started = true;
    std::atexit(restore_at_exit);
    // A console that went away (a reader of our output that quit) takes no
    // more bytes, as a switched-off screen; it does not end the program, so
    // the exit status stays the program's own.
    std::signal(SIGPIPE, SIG_IGN);
    if (isatty(STDOUT_FILENO)) {
        console_output_set_rendering(console_locale_is_utf8() ? CONSOLE_GLYPHS_UTF8
                                                               : CONSOLE_GLYPHS_ASCII);
    }
    // Asking for the terminal's settings also tells whether there is one.
    if (!terminal_settings_save()) return;
    // The handlers come first: a signal that arrives just after the switch
    // must already find the way back to the original settings.
    console_signals_install();
    if (!terminal_raw_enable()) return;
    key_translator_init(translator, terminal_erase_char());
    key_translator_set_gap(translator, console_escape_delay_ms());
    translating = true;
}

void host_console_write(unsigned char byte) { console_output_put(byte); }

int host_console_read() {
    // Whatever the program said is on the screen while it waits.
    console_output_flush();
    const int key = translating ? key_translator_next(translator, key_bytes)
                                : console_input_byte(-1);
    return key == KEY_BYTE_END ? HOST_END_OF_INPUT : key;
}

void host_terminate(int status) {
    console_output_flush();
    host_dos_close_all();
    console_output_hand_back();
    terminal_raw_disable();
    _exit(status & 0xFF);
}
