// What the application services do on behalf of the main window, from its opening to its closing.
#pragma once

namespace tolvane {

class LMainWindow;

class FrameServices {
public:
    explicit FrameServices(LMainWindow& window) : m_window(window) {}

    // False for a command that is not a service's.
    bool OnCommand(int) { return false; }
    void OnActivate() {}
    void Finish(bool) {}

private:
    LMainWindow& m_window;
};

} // namespace tolvane
