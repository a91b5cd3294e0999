/*
 * Runs the program as a fixed sequence: start-up, then drawing the catalog screen from the catalog
 * handle, then the command loop.
 */
#include "runtime/console.h"
#include "runtime/program.h"
#include "termset/catalog_screen.h"
#include "termset/command_loop.h"
#include "termset/program_end.h"
#include "termset/startup.h"
#include "termset/state.h"

const char program_name[] = "termset";
const char program_usage[] =
    "Usage: termset\n"
    "Lists the terminal catalog SCRNDEF.DAT of the current directory and copies\n"
    "the definition the operator picks into the console records of CONFIGUR.DAT\n"
    "(creating it when missing); a PC build first checks and extends \\CONFIG.SYS\n"
    "at the root of the drive (BREVANDOR_DRIVE, or the current directory).\n"
    "Exit status 0 done, 1 done with \\CONFIG.SYS created or extended (restart\n"
    "the machine), 2 a file failure. See termset(1).\n"
    "\n"
    "  --help       show this help and exit\n"
    "  --version    show the version and exit\n";

// The command line is not looked at.
int program_main(const char*) {
    // Comes first so that input ending during start-up already closes the catalog and
    // configuration files and exits with exit_status; report_fio_error later swaps in its own
    // action, which exits with 2.
    set_end_of_input_action(quit_program);
    start_up();
    draw_catalog_screen(catalog_handle);
    run_command_loop();
}
