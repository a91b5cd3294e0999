#include "platform/host.h"
#include "runtime/console.h"
#include "runtime/program.h"
#include "termset/state.h"

namespace {

constexpr int16_t FAILED_STATUS = 2;

[[noreturn]] void end_as_failed() { program_exit(FAILED_STATUS); }

}  // namespace

void report_fio_error(int16_t error, const char* file_name) {
    // What the failed step changed is undone before the operator hears of
    // it: no file is left half-written, whatever happens during the wait.
    if (host().dos_rollback != nullptr) host().dos_rollback();
    // Input that ends during this wait still ends the run as failed.
    set_end_of_input_action(end_as_failed);
    con_print("\n\nFIO ERROR #%d while accessing file %s\n\n", error, file_name);
    key_wait(0);
    end_as_failed();
}
