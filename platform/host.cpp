#include "platform/host.h"

#include "platform/console/host_console.h"
#include "platform/drive/host_dos.h"

namespace {

// A wait for a key is a commit point: what the screen is about to show as
// done is on the disk before the prompt appears.
int read_key_after_commit() {
    host_dos_commit();
    return host_console_read();
}

// Both tables are filled in by the compiler: nothing runs to set them up
// and no first use has to be guarded.
constexpr HostOps posix_ops = {
    host_console_write,
    read_key_after_commit,
    host_terminate,
    host_dos_call,
    host_dos_rollback,
};

constinit HostOps current_ops = posix_ops;

}  // namespace

const HostOps& host_posix() { return posix_ops; }

HostOps& host() { return current_ops; }

void host_start() {
    host_console_start();
}
