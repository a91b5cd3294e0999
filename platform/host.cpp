#include "platform/host.h"

#include "platform/console/host_console.h"
#include "platform/drive/host_dos.h"
#include "platform/system/diagnostic.h"

namespace {

static_assert(HOST_CONSOLE_END == HOST_END_OF_INPUT);

// A wait for a key is a commit point: what the screen is about to show as
// done is on the disk before the prompt appears.
int read_key_after_commit() {
    host_dos_commit();
    return host_console_read();
}

// The end of a program: what the console was given is out, every file
// is committed and closed, and then the terminal is restored.
[[noreturn]] void terminate(int status) {
    host_console_flush();
    host_dos_close_all();
    host_console_end(status);
}

// Both tables are filled in by the compiler: nothing runs to set them up
// and no first use has to be guarded.
constexpr HostOps system_ops = {
    host_console_write,
    read_key_after_commit,
    terminate,
    host_dos_call,
    host_dos_rollback,
    diagnostic,
};

constinit HostOps current_ops = system_ops;

}  // namespace

const HostOps& host_system() { return system_ops; }

HostOps& host() { return current_ops; }

void host_start() {
    host_console_start();
}
