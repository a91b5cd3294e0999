#include "runtime/program.h"

int program_main(const char*) { return 15; }
