// The POSIX console: standard output and input, raw mode on a terminal,
// the PC key translation, and the way out that restores the terminal.
#pragma once

void host_console_start();
void host_console_write(unsigned char byte);
int host_console_read();
void host_terminate(int status);
