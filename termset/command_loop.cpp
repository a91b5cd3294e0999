/*
 * Runs the prompt for choosing a terminal. Each line read ends the program, moves the catalog page
 * or is taken as a number, and the screen is redrawn after those that do not end it. A catalog
 * choice passes through record_buffer, read from the catalog and written out to the configuration
 * file. The loop reads before it draws, so the first screen has to be up already.
 */
#include "termset/command_loop.h"

#include "runtime/console.h"
#include "runtime/text.h"
#include "termset/catalog_screen.h"
#include "termset/program_end.h"
#include "termset/state.h"

namespace {

constexpr int ANSWER_SIZE = 27;
constexpr char QUIT_KEY = 0x1a;  // ^Z as the first character

void show_custom_terminal_advice() {
    con_print("%26r", '\n');
    con_print(" Please select choice number 99 on the main menu,\n");
    con_print("   Then choice number 2 - Specify Terminal, to setup a \n");
    con_print("   a custom terminal.\n");
    con_print("\n\n\n Touch any key to continue:");
    key_wait(0);
}

void show_invalid_entry() {
    con_print("\nInvalid Entry\a  ");
    con_print("Touch RTN To Continue:");
    key_wait(0);
}

// Every console of the installation gets the chosen terminal.
void select_terminal(int16_t entry) {
    int error = fio(FIO_READ, static_cast<void*>(record_buffer), int32_t{entry}, RECORD_SIZE,
                    catalog_handle);
    if (error != 0) report_fio_error(static_cast<int16_t>(error), catalog_file_name);
    // The redrawn screen shows this name as the current setup.
    text_copy_n(current_terminal, terminal_name(record_buffer), TERMINAL_NAME_LENGTH);
    // The same buffer goes to records 1 to CONSOLE_COUNT; record 0 is left as it is. The screen
    // numbers consoles from 0, so record 1 is console 0.
    for (int16_t record = 1; record <= CONSOLE_COUNT; ++record) {
        error = fio(FIO_WRITE, static_cast<void*>(record_buffer), int32_t{record}, RECORD_SIZE,
                    config_handle);
        if (error != 0) report_fio_error(static_cast<int16_t>(error), configuration_file_name);
    }
}

void take_choice(const char* answer) {
    const int16_t choice = text_to_int(answer);
    // Tested before the range, so this choice works without a catalog too.
    if (choice == CUSTOM_TERMINAL_CHOICE) {
        show_custom_terminal_advice();
    } else if (!catalog_missing && choice >= 1 && choice <= catalog_count) {
        select_terminal(choice);
    } else {
        show_invalid_entry();
    }
}

}  // namespace

void run_command_loop() {
    char answer[ANSWER_SIZE];
    for (;;) {
        line_input(answer, ANSWER_SIZE);
        // Only the first character is looked at, so "quit" ends the run just as "Q" does.
        switch (answer[0]) {
        case QUIT_KEY:
            close_all_and_quit();
        case 'Q':
        case 'q':
            quit_program();
        case 'R':
        case 'r':
            // No limit is needed here: the redraw sets first_shown back to 1 once it is past the
            // last entry.
            if (!catalog_missing) first_shown += ENTRIES_PER_SCREEN;
            break;
        default:
            take_choice(answer);
            break;
        }
        draw_catalog_screen(catalog_handle);
    }
}
