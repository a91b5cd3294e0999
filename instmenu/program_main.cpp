// The installation menu: draw, read an answer, end with the status that
// names the choice or show a message and draw again.
#include "instmenu/menu_banner.h"
#include "instmenu/menu_choice.h"
#include "runtime/console.h"
#include "runtime/program.h"

namespace {

// Only the first four characters of an answer matter; the rest of the line
// is simply not stored.
char answer[81];

void draw_menu() {
    con_print("%25r%24rBrevandor Installation Menu\n%79r\n", '\n', ' ', '-');
    for (const char* line : menu_banner) con_print("%-78s:\n", line);
    con_print("%79r\nSelect- Quit,#:", '-');
}

void show_message(const char* message) {
    con_print(message);
    con_print("    Please Enter RTN to Continue:");
    line_input(answer, sizeof answer);
}

// No key will come again: the operator can no longer choose, so quit.
void quit_at_end_of_input() { program_exit(STATUS_QUIT); }

}  // namespace

const char program_name[] = "instmenu";
const char program_usage[] =
    "Usage: instmenu\n"
    "Draws the installation menu of the Brevandor suite, reads the operator's\n"
    "answer line and ends with an exit status that names the choice: 2 to 14\n"
    "for menu entries 1 to 13 (a module), 1 for entry 99 (installation and\n"
    "utilities), 15 for quit. It reads and writes no file. See instmenu(1).\n"
    "\n"
    "  --help       show this help and exit\n"
    "  --version    show the version and exit\n";

int program_main(const char*) {
    set_end_of_input_action(quit_at_end_of_input);
    for (;;) {
        draw_menu();
        line_input(answer, sizeof answer);
        const MenuChoice choice = menu_choice(answer);
        switch (choice.kind) {
        case MenuChoice::EXIT:
            program_exit(choice.status);
        case MenuChoice::HELP:
            show_message("\nPlease Enter A Number From The Above Menu\a");
            break;
        case MenuChoice::INVALID:
            show_message("\nInvalid Entry.\a");
            break;
        }
    }
}
