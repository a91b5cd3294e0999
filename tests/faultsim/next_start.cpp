// next_start NAME...: what the next start of a program finds. Opens each DOS
// name through the host's file services (which first put back whatever a
// killed run left half-changed in its directory) and closes it again.
#include <cstdio>

#include "platform/dos_request.h"
#include "platform/drive/host_dos.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        DosRequest open{};
        open.ax = static_cast<uint16_t>(DOS_OPEN << 8);
        open.data = argv[i];
        if (host_dos_call(open) != 0) continue;  // a missing file is fine
        DosRequest close{};
        close.ax = static_cast<uint16_t>(DOS_CLOSE << 8);
        close.bx = open.ax;
        host_dos_call(close);
    }
    host_dos_close_all();
    return 0;
}
