// Starting the toolkit, and its main loop.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tolvane {

// How long a display may take to answer a connection. A run does without one that has not answered by then.
constexpr int kDisplayAnswerSeconds = 5;

// Whether a display that the environment names can be reached. Asked once, the first time.
bool HasDisplay();

// The display that the environment names but that did not answer in time ("127.0.0.1:99"); empty when none was asked,
// or all answered or refused.
std::string GetSilentDisplay();

enum class ToolkitStart {
    Shown,    // on the display that the environment names
    Hidden,   // the same, but only on a display of this machine's own: nothing that serves windows to a network
    Headless, // off screen
};

// Connects to the display and makes the calling thread the main thread. Windows and fonts need it; later calls do
// nothing. With no display that the start may use, everything is drawn off screen.
void StartToolkit(ToolkitStart start = ToolkitStart::Shown);

// True when the toolkit draws off screen because no display could be reached: nobody sees a window or answers it.
bool IsWithoutDisplay();

// The platform's toolkit ends the process once its connection to the display breaks. The handler runs in place of
// that end, on the main thread, and must not return: the toolkit would end the process then. From then on no event
// of the display is handled.
void SetDisplayLostHandler(std::function<void()> handler);
bool IsDisplayLost();

// Closes the connection, within kDisplayAnswerSeconds also when the display has stopped answering. Call it before
// main() returns, after the last window object is gone.
void StopToolkit();

// Handles the events that are waiting.
void PumpPendingEvents();

// Handles events, asleep between them, until the condition holds (true) or the time has passed (false).
// A negative time never passes.
bool WaitForCondition(const std::function<bool()>& condition, int64_t timeoutMs);

// What a window's Help does: the application shows the help page of that name.
void SetHelpTopicOpener(std::function<void(std::string_view topic)> opener);
void ShowHelpTopic(std::string_view topic);

} // namespace tolvane
