// What a window can ask of the desktop: notices, context menus, and word of sleep and of discs.
#pragma once

#include "gui/core/window_base.h"

#include <string_view>

namespace tolvane {

class LMenu;

class LWindowServices : public virtual LWindowBase {
public:
    // Message boxes with one button, "OK".
    void ErrorBox(std::string_view text, std::string_view caption);
    void ErrorBoxProductCaption(std::string_view text);
    void WarningBox(std::string_view text, std::string_view caption);
    void InfoBox(std::string_view text, std::string_view caption);

    // These return once the menu has closed and the window has handled the chosen command.
    void TrackPopupMenuAtMouse(const LMenu& menu, bool toTheLeft = false);
    void TrackPopupMenuAtPoint(const LMenu& menu, PixelPoint topRight); // in client pixels

    // The computer does not fall asleep by itself until the window is destroyed.
    void PreventSleepWhileOpen();

    // Sent just before the computer sleeps.
    void SetSleepCommand(int command);

    // Sent when a disc enters or leaves an optical drive; not for one that is there already.
    void SetVolumeAppearedCommand(int command);
    void SetVolumeDisappearedCommand(int command);

private:
    class DiskArrivalWatcher;
    DiskArrivalWatcher& GetDiskWatcher();

    // Both are adopted children of the window.
    std::weak_ptr<DiskArrivalWatcher> m_diskWatcher;
    std::weak_ptr<void> m_sleepWatcher;
    int m_sleepCommand = kNoCommand;
};

} // namespace tolvane
