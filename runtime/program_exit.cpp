#include <cstdlib>

#include "platform/host.h"
#include "runtime/program.h"

void program_exit(int status) {
    host().terminate(status & 0xFF);
    // A replaced terminate that comes back must not let the program run on.
    std::_Exit(status & 0xFF);
}
