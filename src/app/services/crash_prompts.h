// The questions that follow a crash.
#pragma once

namespace tolvane {

class LWindow;

// After a run that left its marker behind.
void AskAboutLastRun(LWindow* owner);

// In the process that a crash has started.
void ShowCrashReportPrompt();

} // namespace tolvane
