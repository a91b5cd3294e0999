// The console. On a terminal the keys pass through the PC key translation;
// a console that reports keys (Windows) gives them as PC codes; from a pipe
// or a file every byte is a key as it stands.
#include "platform/console/host_console.h"

#include <cstdlib>

#include "platform/console/console_locale.h"
#include "platform/console/console_output.h"
#include "platform/keys/escape_delay.h"
#include "platform/keys/key_events.h"
#include "platform/keys/key_translator.h"
#include "platform/keys/terminal_keys.h"
#include "platform/system/console_device.h"

namespace {

static_assert(CONSOLE_BYTE_END == KEY_BYTE_END && CONSOLE_BYTE_NONE == KEY_BYTE_NONE,
              "the device's bytes go to the translator as they are");

bool translating = false;
bool reading_key_events = false;
KeyEventReader key_events;
KeyTranslator translator;
KeyTable terminal_keys;

void restore_at_exit() {
    console_output_flush();
    console_output_hand_back();
    console_device_restore();
}


// The keys of $TERM's terminfo entry come before the built-in sequences.
void load_terminal_keys() {
    if (terminal_keys_load(std::getenv("TERM"), terminfo_places_from_environment(), translator.erase_char,
                           terminal_keys)) {
        key_translator_use_table(translator, &terminal_keys);
    }
}

// The entry's keys are the strings of its keypad mode: it is switched on
// as the terminal goes raw, and off wherever the terminal is handed back.
void start_keypad_mode() {
    TerminfoString transmit;
    TerminfoString local;
    // Standard output elsewhere (a pipe) takes the program's bytes alone.
    if (!console_device_output_is_terminal()) return;
    if (!terminal_keys_keypad(transmit, local) || transmit.length == 0) return;
    console_device_set_keypad(transmit.bytes, transmit.length, local.bytes, local.length);
}

int read_key_byte(void*, int timeout_ms) { return console_device_read(timeout_ms); }

constexpr KeyByteSource key_bytes = {read_key_byte, nullptr};

}  // namespace

void host_console_start() {
    static bool started = false;
    if (started) return;
    started = true;
    std::atexit(restore_at_exit);
    console_device_start();
    const bool utf8 = console_device_output_is_unicode() || console_locale_is_utf8();
    if (console_device_output_is_terminal()) {
        console_output_set_rendering(utf8 ? CONSOLE_GLYPHS_UTF8 : CONSOLE_GLYPHS_ASCII);
    }
    const bool raw = console_device_start_terminal(console_output_hand_back_at_once);
    reading_key_events = console_device_reads_key_events();
    if (!raw) return;
    console_device_on_resume(console_output_redraw);
    key_translator_init(translator, console_device_erase_char());
    key_translator_set_gap(translator, escape_delay_ms());
    key_translator_set_utf8(translator, utf8);
    // The entry is read as the terminal goes raw: its keypad mode is set
    // before the first screen.
    load_terminal_keys();
    start_keypad_mode();
    translating = true;
}

void host_console_write(unsigned char byte) { console_output_put(byte); }

void host_console_flush() { console_output_flush(); }

int host_console_read() {
    // Whatever the program said is on the screen while it waits.
    console_output_flush();
    const int key = translating           ? key_translator_next(translator, key_bytes)
                    : reading_key_events ? key_event_reader_next(key_events, -1)
                                         : console_device_read(-1);
    return key == KEY_BYTE_END ? HOST_CONSOLE_END : key;
}

void host_console_end(int status) {
    console_output_hand_back();
    console_device_restore();
    console_device_exit(status);
}
