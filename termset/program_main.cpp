/*
 * Runs start-up, the catalog screen and the command loop, with input's end set to quit before the
 * first key wait.
 */
#include "runtime/console.h"
#include "runtime/program.h"
#include "termset/catalog_screen.h"
#include "termset/command_loop.h"
#include "termset/program_end.h"
#include "termset/startup.h"
#include "termset/state.h"

// The command line is not looked at.
int program_main(const char*) {
    set_end_of_input_action(quit_program);
    start_up();
    draw_catalog_screen(catalog_handle);
    run_command_loop();
}
