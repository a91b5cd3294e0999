// Program start-up: the console is set up, the command-line text is put
// together for program_main (neither program reads it), and its result ends
// the run like program_exit.
#include "platform/host.h"
#include "runtime/program.h"

namespace {

// The command tail as DOS keeps it: at most 127 characters.
char command_line[128];

void join_arguments(int argc, char** argv) {
    unsigned used = 0;
    for (int i = 1; i < argc; ++i) {
        for (const char* p = argv[i]; *p != '\0' && used + 1 < sizeof command_line; ++p) {
            command_line[used++] = *p;
        }
        if (i + 1 < argc && used + 1 < sizeof command_line) command_line[used++] = ' ';
    }
    command_line[used] = '\0';
}

}  // namespace

int main(int argc, char** argv) {
    join_arguments(argc, argv);
    host_start();
    program_exit(program_main(command_line));
}
