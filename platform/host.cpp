#include "platform/host.h"

#include "platform/host_console.h"
#include "platform/host_dos.h"

namespace {

// Both tables are filled in by the compiler: nothing runs to set them up
// and no first use has to be guarded.
constexpr HostOps posix_ops = {
    host_console_write,
    host_console_read,
    host_terminate,
    host_dos_call,
};

constinit HostOps current_ops = posix_ops;

}  // namespace

const HostOps& host_posix() { return posix_ops; }

HostOps& host() { return current_ops; }

void host_start() {
    host_console_start();
    host_dos_start();
}
