// The main thread's queue of posted calls and timers. Whatever runs the program's event loop drives it: the window
// toolkit installs a wake-up function, and a program without windows calls RunMainLoopUntil.
#pragma once

#include <cstdint>
#include <functional>

namespace tolvane {

// From any thread. Calls run on the main thread in posting order, also inside a loop that one of them starts.
void PostToMainThread(std::function<void()> call);

// One-shot timers, for the main thread only. LWindowTimers is the convenient form.
using MainLoopTimerId = uint64_t;
MainLoopTimerId StartMainLoopTimer(int delayMs, std::function<void()> call);
void CancelMainLoopTimer(MainLoopTimerId id);

// `wake(delayMs)` must make the event loop call DispatchMainLoop() within that time, in nested loops too. It is called
// from any thread and must not call back into this file. An earlier call than asked for does no harm.
void SetMainLoopWaker(std::function<void(int delayMs)> wake);

// Runs the posted calls and the timers that are due, and asks the waker for the next turn.
void DispatchMainLoop();

// Dispatches, sleeping in between, until `done()` holds: false when the time ran out first.
bool RunMainLoopUntil(const std::function<bool()>& done, int timeoutMs);

} // namespace tolvane
