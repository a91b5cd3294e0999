// The handlers that put the terminal back when the program is ended by a
// signal: from outside (SIGTERM, SIGHUP, SIGINT, SIGQUIT and the other
// signals that end a program) or by a crash (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT, also on a stack overflow). Each restores the
// terminal and then lets the signal take its course, so that whoever
// started the program sees it end by that signal.
//
// A stop from outside (SIGTSTP) puts the terminal back while the program is
// stopped; when it is continued, raw mode is switched on again.
//
// A SIGHUP that the kernel sends because the terminal hung up is not a
// kill: it is ignored, and the next read reports the end of input.
#pragma once

// before_restore (may be null) runs in the handler before the terminal is
// put back.
void console_signals_install(void (*before_restore)());
