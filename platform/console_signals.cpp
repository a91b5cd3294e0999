#include "platform/console_signals.h"

#include <csignal>

#include "platform/terminal_mode.h"

namespace {

constexpr int handled_signals[] = {
    SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE,
    SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
};

bool is_terminal_hang_up(int signal_number, const siginfo_t* info) {
    return signal_number == SIGHUP && info != nullptr && info->si_code == SI_KERNEL;
}

void on_signal(int signal_number, siginfo_t* info, void*) {
    if (is_terminal_hang_up(signal_number, info)) return;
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

}  // namespace

void console_signals_install() {
    struct sigaction action = {};
    action.sa_sigaction = on_signal;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal_number : handled_signals) {
        struct sigaction previous;
        sigaction(signal_number, nullptr, &previous);
        // A signal that our starter chose to ignore (nohup, a background
        // job) stays ignored.
        const bool ignored =
            (previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN;
        if (ignored) continue;
        sigaction(signal_number, &action, nullptr);
    }
}
