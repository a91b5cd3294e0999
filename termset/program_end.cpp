#include "termset/program_end.h"

#include "runtime/program.h"
#include "termset/state.h"

namespace {

// Past the 17 slots of the file table; those just answer with an error.
constexpr int16_t LAST_HANDLE_CLOSED = 20;
// FIO_CLOSE's answer for a handle that names no open file.
constexpr int FIO_NOT_OPEN = 12;

// Closing a file written during the run commits it: one that cannot be
// committed ends the run as failed, not as done.
void close_file(FioHandle handle) {
    const int error = fio(FIO_CLOSE, handle);
    if (error == 0 || error == FIO_NOT_OPEN) return;
    report_fio_error(static_cast<int16_t>(error),
                     handle == catalog_handle ? catalog_file_name : configuration_file_name);
}

}  // namespace

void quit_program() {
    close_file(catalog_handle);
    close_file(config_handle);
    program_exit(exit_status);
}

void close_all_and_quit() {
    for (int16_t handle = 0; handle <= LAST_HANDLE_CLOSED; ++handle) close_file(handle);
    program_exit(exit_status);
}
