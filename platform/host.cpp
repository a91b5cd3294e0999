#include "platform/host.h"

#include "platform/host_console.h"
#include "platform/host_dos.h"

const HostOps& host_posix() {
    static const HostOps ops = {
        host_console_write,
        host_console_read,
        host_terminate,
        host_dos_call,
    };
    return ops;
}

HostOps& host() {
    static HostOps current = host_posix();
    return current;
}

void host_start() {
    host_console_start();
    host_dos_start();
}
