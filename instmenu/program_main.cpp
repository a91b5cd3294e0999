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
