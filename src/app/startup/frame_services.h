// What the application services do on behalf of the main window, from its opening to its closing.
#pragma once

#include "app/services/push_notification_client.h"
#include "services/crash/run_marker.h"

namespace tolvane {

class LMainWindow;

// A hidden run gets its marker and nothing else: it meets no prompt, opens no page and is not counted.
class FrameServices {
public:
    explicit FrameServices(LMainWindow& window);

    // Once the window has its controls.
    void Start();

    // False for a command that is not a service's.
    bool OnCommand(int command);
    void OnActivate();

    // Once the window has gone.
    void Finish(bool sessionEnding);

private:
    LMainWindow& m_window;
    const LDateTime m_started = GetCurrentTime();
    RunMarker m_marker;
    LPushNotificationClient m_notices;
    LWindowTimers m_thanksTimer;
};

} // namespace tolvane
