// Placeholder console: unbuffered bytes on standard output and input.
#include "platform/host_console.h"

#include <cerrno>
#include <unistd.h>

#include "platform/host.h"
#include "platform/host_dos.h"

void host_console_start() {}

void host_console_write(unsigned char byte) {
    while (write(STDOUT_FILENO, &byte, 1) < 0 && errno == EINTR) {
    }
}

int host_console_read() {
    // Unsigned, so a 0xFF byte comes back as 255 and cannot be mistaken for HOST_END_OF_INPUT,
    // which is -1.
    unsigned char byte = 0;
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, &byte, 1);
        if (n == 1) return byte;
        if (n < 0 && errno == EINTR) continue;
        return HOST_END_OF_INPUT;
    }
}

void host_terminate(int status) {
    // Has to come first: _exit runs no exit handlers or destructors that could still close the
    // files.
    host_dos_close_all();
    _exit(status & 0xFF);
}
