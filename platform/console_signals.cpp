#include "platform/console_signals.h"

#include <csignal>
#include <cstddef>

#include "platform/terminal_mode.h"

namespace {

constexpr int handled_signals[] = {
    SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE,
    SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
};
constexpr size_t HANDLED_COUNT = sizeof handled_signals / sizeof handled_signals[0];

// What each signal did before: it is put back before the signal is raised
// again (the default action, or a handler of the sanitizer's run time).
struct sigaction previous_actions[HANDLED_COUNT];

size_t slot_of(int signal_number) {
    for (size_t i = 0; i < HANDLED_COUNT; ++i) {
        if (handled_signals[i] == signal_number) return i;
    }
    return HANDLED_COUNT;
}

bool is_terminal_hang_up(int signal_number, const siginfo_t* info) {
    return signal_number == SIGHUP && info != nullptr && info->si_code == SI_KERNEL;
}

void on_signal(int signal_number, siginfo_t* info, void*) {
    if (is_terminal_hang_up(signal_number, info)) return;
    terminal_raw_disable();
    const size_t slot = slot_of(signal_number);
    sigaction(signal_number, &previous_actions[slot], nullptr);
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
    for (size_t i = 0; i < HANDLED_COUNT; ++i) {
        sigaction(handled_signals[i], nullptr, &previous_actions[i]);
        // A signal that our starter chose to ignore (nohup, a background
        // job) stays ignored.
        const bool ignored = (previous_actions[i].sa_flags & SA_SIGINFO) == 0 &&
                             previous_actions[i].sa_handler == SIG_IGN;
        if (ignored) continue;
        sigaction(handled_signals[i], &action, nullptr);
    }
}
