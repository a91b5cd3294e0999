// The console of the host: standard output and input as a DOS console, the
// PC key translation on a terminal, and the terminal restored on every way
// out. It knows nothing of files.
#pragma once

// What host_console_read answers when no key will ever come again.
constexpr int HOST_CONSOLE_END = -1;

void host_console_start();
void host_console_write(unsigned char byte);
// Everything written so far, out.
void host_console_flush();
// The next key byte (0-255), or HOST_CONSOLE_END; what was written is out
// before the wait.
int host_console_read();
// Ends the process with the low 8 bits of status: the screen's last line
// closed on a terminal, the terminal restored. What was written must be
// flushed before. Never returns.
[[noreturn]] void host_console_end(int status);
