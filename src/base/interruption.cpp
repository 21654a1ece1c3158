#include "base/interruption.h"

#include <atomic>
#include <csignal>

namespace tolvane {
namespace {

std::atomic<int> g_signalNumber = 0;

LSignalObject& InterruptionSignal()
{
    static LSignalObject signal;
    return signal;
}

void OnInterruption(int number)
{
    g_signalNumber = number;
    InterruptionSignal().Set();
}

} // namespace

void CatchInterruptions()
{
    InterruptionSignal(); // a handler may not construct it

    struct sigaction action = {};
    action.sa_handler = OnInterruption;
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
        if (struct sigaction before = {}; sigaction(number, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            sigaction(number, &action, nullptr);
    }
}

bool IsInterrupted()
{
    return g_signalNumber != 0;
}

const LSignalObject& GetInterruptionSignal()
{
    return InterruptionSignal();
}

void PassOnInterruption()
{
    if (IsInterrupted())
        raise(g_signalNumber);
}

} // namespace tolvane
