// The host services: the only way the programs reach the machine.
//
// Everything above this table is the programs' own logic; everything that
// touches termios, errno or the file system lives behind it. Tests replace
// entries of the table to script keys, capture console bytes or answer DOS
// requests with any error code.
#pragma once

#include "platform/dos_request.h"

// Returned by console_read when no key will ever come again.
constexpr int HOST_END_OF_INPUT = -1;

struct HostOps {
    // One byte to the console. May be collected; everything written is out
    // before the next console_read returns and before terminate ends the run.
    void (*console_write)(unsigned char byte);
    // The next key byte (0-255, after the PC key translation on a terminal),
    // or HOST_END_OF_INPUT.
    int (*console_read)();
    // Ends the process with the low 8 bits of status: console output written,
    // terminal restored, open DOS files committed and closed. Never returns.
    void (*terminate)(int status);
    // One INT 21h file request. Returns 0 (carry clear) or the DOS error
    // code 1-255 (carry set); registers are written back into the request.
    int (*dos_call)(DosRequest& request);
    // Undoes every file change since the last commit point (a wait for a key,
    // the close of a file written through that handle): the FIO error report
    // calls it before it tells of a failure, so that no file is left
    // half-changed.
    void (*dos_rollback)();
    // One line on standard error, "PROGRAM: subject: message", for what the
    // operator should know that the screen has no words for; the console's
    // bytes stay as they are.
    void (*diagnostic)(const char* subject, const char* message);
};

// The table in force. Tests may assign to it; host_system() gives the real one.
HostOps& host();
const HostOps& host_system();

// Console set-up done by program start-up: raw mode on a terminal and the
// handlers that restore it on every way out.
void host_start();
