#include "base/interruption.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <string>
#include <unistd.h>

namespace tolvane {
namespace {

constexpr unsigned kLastChanceSeconds = 30;

std::atomic<int> g_signalNumber = 0;
std::atomic<int> g_lineSignalNumber = 0;

LSignalObject& InterruptionSignal()
{
    static LSignalObject signal;
    return signal;
}

void OnInterruption(int number)
{
    if (g_signalNumber.exchange(number) == 0)
        alarm(kLastChanceSeconds);
    InterruptionSignal().Set();
}

// Everything here is safe in a signal handler.
void OnLastChancePassed(int /*alarm*/)
{
    const int number = g_signalNumber;
    if (number == 0)
        return; // an alarm of somebody else's
    signal(number, SIG_DFL);
    raise(number);
    _exit(128 + number); // should the signal be held back
}

} // namespace

void CatchInterruptions()
{
    InterruptionSignal(); // a handler may not construct it

    struct sigaction lastChance = {};
    lastChance.sa_handler = OnLastChancePassed;
    sigaction(SIGALRM, &lastChance, nullptr);

    struct sigaction action = {};
    action.sa_handler = OnInterruption;
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
        // The other two can come twice for one request: to the process, and to its group.
        action.sa_flags = SA_RESTART | (number == SIGINT ? SA_RESETHAND : 0);
        if (struct sigaction before = {}; sigaction(number, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            sigaction(number, &action, nullptr);
    }
}

bool IsInterrupted()
{
    return g_signalNumber != 0;
}

std::string NameSignal(int number)
{
    const char* name = sigabbrev_np(number);
    return name ? "SIG" + std::string(name) : "signal " + std::to_string(number);
}

int GetInterruptionNumber()
{
    return g_signalNumber;
}

const LSignalObject& GetInterruptionSignal()
{
    return InterruptionSignal();
}

void NoteInterruption(int number)
{
    g_signalNumber.exchange(number);
    InterruptionSignal().Set();
}

std::string DescribeInterruption(int number)
{
    return "Ended by " + NameSignal(number);
}

void InterruptHandedLine(int number)
{
    g_lineSignalNumber = number;
    InterruptionSignal().Set();
}

void EndHandedLineInterruption()
{
    if (g_lineSignalNumber.exchange(0) == 0)
        return;
    InterruptionSignal().Reset();
    if (g_signalNumber != 0) // it came meanwhile
        InterruptionSignal().Set();
}

int GetJobInterruption()
{
    const int own = g_signalNumber;
    return own ? own : g_lineSignalNumber.load();
}

void PassOnInterruption()
{
    if (const int number = g_signalNumber) {
        std::signal(number, SIG_DFL);
        std::raise(number);
    }
}

} // namespace tolvane
