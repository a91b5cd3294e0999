#include "platform/host.h"

#include "platform/host_console.h"
#include "platform/host_dos.h"

namespace {

// A wait for a key is a commit point: what the screen is about to show as
// done is on the disk before the prompt appears.
int read_key_after_commit() {
    host_dos_commit();
    return host_console_read();
}

}  // namespace

const HostOps& host_posix() {
    static const HostOps ops = {
        host_console_write,
        read_key_after_commit,
        host_terminate,
        host_dos_call,
        host_dos_rollback,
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
