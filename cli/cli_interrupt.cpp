/*
 * Turns the first SIGINT or SIGTERM inside a batch into a flag that the batch polls. Batches are
 * counted so that they can nest, and the flag stays set once raised.
 */
#include "cli/cli_interrupt.h"

#include <csignal>

namespace tarvik {

namespace {

volatile std::sig_atomic_t interrupted = 0;
volatile std::sig_atomic_t batches = 0;

void onSignal(int signal)
{
    if (interrupted || batches == 0) {
        // With the default action restored, the raised signal ends the process as a signal would,
        // not as a normal exit.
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

CliInterrupt::Batch::Batch()
{
    batches = batches + 1;
}

CliInterrupt::Batch::~Batch()
{
    batches = batches - 1;
}

bool CliInterrupt::requested()
{
    return interrupted != 0;
}

} // namespace tarvik
