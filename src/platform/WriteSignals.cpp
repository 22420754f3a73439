/*
 * Sets SIGXFSZ, SIGIO and SIGPIPE to be ignored, each only while its action is still the default.
 */
#include "platform/WriteSignals.h"

#include <csignal>

namespace {

void ignoreUnlessHandled(int signal)
{
    struct sigaction current {};
    // A signal whose current action cannot be read is also left as it is.
    if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
        return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigemptyset(&ignore.sa_mask);
    ::sigaction(signal, &ignore, nullptr);
}

} // namespace

void keepWriteSignalsFromEndingProgram()
{
    ignoreUnlessHandled(SIGXFSZ);
    ignoreUnlessHandled(SIGIO);
    ignoreUnlessHandled(SIGPIPE);
}
