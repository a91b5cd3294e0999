#include "termset/program_end.h"

#include "runtime/program.h"
#include "termset/state.h"

namespace {

// Past the 17 slots of the file table; those just answer with an error.
constexpr int16_t LAST_HANDLE_CLOSED = 20;

}  // namespace

void quit_program() {
    fio(FIO_CLOSE, catalog_handle);
    fio(FIO_CLOSE, config_handle);
    program_exit(exit_status);
}

void close_all_and_quit() {
    for (int16_t handle = 0; handle <= LAST_HANDLE_CLOSED; ++handle) fio(FIO_CLOSE, handle);
    program_exit(exit_status);
}
