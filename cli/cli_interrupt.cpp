#include "cli/cli_interrupt.h"

#include <csignal>

namespace tarvik {

namespace {

volatile std::sig_atomic_t interrupted = 0;

void onSignal(int signal)
{
    if (interrupted) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    interrupted = 1;
}

} // namespace

void CliInterrupt::install()
{
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool CliInterrupt::requested()
{
    return interrupted != 0;
}

} // namespace tarvik
