#include "platform/console_signals.h"

#include <csignal>

#include "platform/console_output.h"
#include "platform/terminal_mode.h"

namespace {

// Every signal whose default action ends the program, except SIGKILL,
// which cannot be caught, SIGPIPE, which is ignored (the console that went
// away is dropped), and SIGXFSZ, which the file service ignores.
constexpr int handled_signals[] = {
    SIGTERM, SIGHUP, SIGINT, SIGQUIT,
    SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL, SIGSYS, SIGTRAP,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
    SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
};

// A stack overflow leaves no stack for the handler: it runs on this one.
alignas(16) unsigned char handler_stack[64 * 1024];

void use_handler_stack() {
    stack_t stack = {};
    // One set up before us (a sanitizer's) serves as well.
    if (sigaltstack(nullptr, &stack) == 0 && (stack.ss_flags & SS_DISABLE) == 0) return;
    stack = {};
    stack.ss_sp = handler_stack;
    stack.ss_size = sizeof handler_stack;
    sigaltstack(&stack, nullptr);
}

bool is_terminal_hang_up(int signal_number, const siginfo_t* info) {
    return signal_number == SIGHUP && info != nullptr && info->si_code == SI_KERNEL;
}

void on_signal(int signal_number, siginfo_t* info, void*) {
    if (is_terminal_hang_up(signal_number, info)) return;
    console_output_hand_back();
    terminal_raw_disable();
    // Raised again with the default action, so that the parent sees the
    // program die of it.
    signal(signal_number, SIG_DFL);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal_number);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signal_number);
}

void on_stop(int);

void catch_stop() {
    struct sigaction action = {};
    action.sa_handler = on_stop;
    action.sa_flags = SA_RESTART | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTSTP, &action, nullptr);
}

// Stopped from outside: the terminal has its own settings while the program
// is stopped, and raw mode again once it goes on.
void on_stop(int) {
    terminal_raw_pause();
    signal(SIGTSTP, SIG_DFL);
    sigset_t stop, held;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, &held);
    raise(SIGTSTP);  // the program stops here until it is continued
    sigprocmask(SIG_SETMASK, &held, nullptr);
    catch_stop();
    terminal_raw_resume();
}

// Continued, after a stop that may have let a shell set the terminal its
// own way (a SIGSTOP cannot be caught to put the settings back first).
void on_continue(int) { terminal_raw_resume(); }

// A signal that our starter chose to ignore (nohup, a background job)
// stays ignored.
bool ignored_by_starter(int signal_number) {
    struct sigaction previous;
    sigaction(signal_number, nullptr, &previous);
    return (previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN;
}

}  // namespace

void console_signals_install() {
    use_handler_stack();
    struct sigaction action = {};
    action.sa_sigaction = on_signal;
    action.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal_number : handled_signals) {
        if (!ignored_by_starter(signal_number)) sigaction(signal_number, &action, nullptr);
    }
    if (!ignored_by_starter(SIGTSTP)) catch_stop();
    struct sigaction continued = {};
    continued.sa_handler = on_continue;
    continued.sa_flags = SA_RESTART;
    sigemptyset(&continued.sa_mask);
    sigaction(SIGCONT, &continued, nullptr);
}
