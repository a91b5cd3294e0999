#include "platform/win32/console_modes.h"

#include <atomic>

namespace {

HANDLE input_console = INVALID_HANDLE_VALUE;
HANDLE output_console = INVALID_HANDLE_VALUE;
DWORD saved_input_mode = 0;
DWORD saved_output_mode = 0;
bool input_saved = false;
bool output_saved = false;
std::atomic<bool> restored{false};
void (*run_before_restore)() = nullptr;

// The console's events arrive on a thread of their own; the modes go back
// and the default handler then ends the process as Windows ends it.
BOOL WINAPI on_console_event(DWORD) {
    if (run_before_restore != nullptr) run_before_restore();
    console_modes_restore();
    return FALSE;
}

LONG WINAPI on_crash(EXCEPTION_POINTERS*) {
    console_modes_restore();
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void console_modes_start(HANDLE input, HANDLE output, void (*before_restore)()) {
    run_before_restore = before_restore;
    if (input != INVALID_HANDLE_VALUE && GetConsoleMode(input, &saved_input_mode)) {
        input_console = input;
        input_saved = true;
    }
    if (output != INVALID_HANDLE_VALUE && GetConsoleMode(output, &saved_output_mode)) {
        output_console = output;
        output_saved = true;
        // The bytes are the kit's glyphs, never escape sequences.
        SetConsoleMode(output, ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT);
    }
    if (input_saved || output_saved) {
        SetConsoleCtrlHandler(on_console_event, TRUE);
        SetUnhandledExceptionFilter(on_crash);
    }
}

bool console_modes_raw_input() { return input_saved && SetConsoleMode(input_console, 0); }

void console_modes_restore() {
    if (restored.exchange(true)) return;
    if (input_saved) SetConsoleMode(input_console, saved_input_mode);
    if (output_saved) SetConsoleMode(output_console, saved_output_mode);
}
