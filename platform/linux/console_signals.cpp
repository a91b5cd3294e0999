#include "platform/linux/console_signals.h"

#include <csignal>

#include "platform/linux/terminal_mode.h"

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
    stack_t ours = {};
    ours.ss_sp = handler_stack;
    ours.ss_size = sizeof handler_stack;
    stack_t previous = {};
    if (sigaltstack(&ours, &previous) != 0) return;
    // One set up before us (a sanitizer's) serves as well: it goes back.
    if ((previous.ss_flags & SS_DISABLE) == 0) sigaltstack(&previous, nullptr);
}

// The signal whose handler is being put in place, while it is not yet
// known whether our starter had it ignored, and whether one came meanwhile.
// What the console writes before the terminal is put back.
void (*hand_back)() = nullptr;

volatile sig_atomic_t signal_being_caught = 0;
volatile sig_atomic_t came_while_caught = 0;

bool is_terminal_hang_up(int signal_number, const siginfo_t* info) {
    return signal_number == SIGHUP && info != nullptr && info->si_code == SI_KERNEL;
}

// A crash of the code itself: returning from the handler would only run
// the failing instruction again.
bool is_fault(int signal_number, const siginfo_t* info) {
    const bool crash_signal = signal_number == SIGSEGV || signal_number == SIGBUS ||
                              signal_number == SIGFPE || signal_number == SIGILL ||
                              signal_number == SIGTRAP || signal_number == SIGSYS;
    return crash_signal && (info == nullptr || info->si_code > 0);
}

// A signal that meets its handler before the handler is known to stay is
// noted and taken once that is decided (or dropped, when it is ignored).
bool defer_while_caught(int signal_number, const siginfo_t* info) {
    if (signal_number != signal_being_caught || is_fault(signal_number, info)) return false;
    came_while_caught = 1;
    return true;
}

void on_signal(int signal_number, siginfo_t* info, void*) {
    if (is_terminal_hang_up(signal_number, info)) return;
    if (defer_while_caught(signal_number, info)) return;
    if (hand_back != nullptr) hand_back();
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

struct sigaction stop_action() {
    struct sigaction action = {};
    action.sa_handler = on_stop;
    action.sa_flags = SA_RESTART | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    return action;
}

// Stopped from outside: the terminal has its own settings while the program
// is stopped, and raw mode again once it goes on.
void on_stop(int) {
    if (defer_while_caught(SIGTSTP, nullptr)) return;
    terminal_raw_pause();
    signal(SIGTSTP, SIG_DFL);
    sigset_t stop, held;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, &held);
    raise(SIGTSTP);  // the program stops here until it is continued
    sigprocmask(SIG_SETMASK, &held, nullptr);
    const struct sigaction again = stop_action();
    sigaction(SIGTSTP, &again, nullptr);
    // The SIGCONT that went on has drawn the screen again already.
    terminal_raw_resume(false);
}

// Continued, after a stop that may have let a shell set the terminal its
// own way (a SIGSTOP cannot be caught to put the settings back first).
void on_continue(int) { terminal_raw_resume(true); }

bool is_ignore(const struct sigaction& action) {
    return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

// Puts the handler in place with one call that also tells what was there
// before. A signal that our starter chose to ignore (nohup, a background
// job) stays ignored: its old action goes back at once, and one that came
// in between is dropped. One that came in between a handler that stays is
// raised again now.
void catch_unless_ignored(int signal_number, const struct sigaction& action) {
    came_while_caught = 0;
    signal_being_caught = signal_number;
    struct sigaction previous;
    const bool ignored = sigaction(signal_number, &action, &previous) == 0 && is_ignore(previous);
    if (ignored) sigaction(signal_number, &previous, nullptr);
    signal_being_caught = 0;
    if (came_while_caught && !ignored) raise(signal_number);
}

}  // namespace

void console_signals_install(void (*before_restore)()) {
    hand_back = before_restore;
    use_handler_stack();
    struct sigaction action = {};
    action.sa_sigaction = on_signal;
    action.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal_number : handled_signals) catch_unless_ignored(signal_number, action);
    catch_unless_ignored(SIGTSTP, stop_action());
    struct sigaction continued = {};
    continued.sa_handler = on_continue;
    continued.sa_flags = SA_RESTART;
    sigemptyset(&continued.sa_mask);
    sigaction(SIGCONT, &continued, nullptr);
}
