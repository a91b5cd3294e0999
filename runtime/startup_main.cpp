// Program start-up: the console is set up, the command-line text is put
// together for program_main (neither program reads it), and its result ends
// the run like program_exit. --help or --version as the only argument is
// answered on standard output before anything else, with status 0: no file
// is read or written and the console is left as it is.
#include <cstdio>
#include <cstring>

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
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(program_usage, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s (Brevandor installation kit) %s\n", program_name, KIT_VERSION);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    join_arguments(argc, argv);
    host_start();
    program_exit(program_main(command_line));
}
