// The frame of the application's one main window: its bars and menus, the command lines that reach it, and closing.
// What the window is for comes from the class that derives from it.
#pragma once

#include "app/startup/frame_commands.h"
#include "app/startup/info_bar.h"
#include "app/startup/single_instance.h"
#include "app/startup/suggestions.h"
#include "base/text.h"
#include "gui/controls/status_bar.h"
#include "gui/controls/tabbed_toolbar.h"
#include "gui/core/key_dialog_window.h"
#include "gui/core/main_menu.h"

#include <memory>

namespace tolvane {

class FrameServices;

inline constexpr std::string_view kBusyWithDiscJobText =
    "Tolvane Disc Burning is busy burning a disc, so this command line was dropped. Try again once it is finished.";

class LMainWindow : public LKeyDialogWindow, public LResizable {
public:
    ~LMainWindow() override;

    // Creates the window and runs OnInit. The arguments, those after the program's name, reach HandleCommandLine at
    // the first turn of the main loop, and OnWindowReady follows them. A hidden run shows no window and no prompt.
    void ShowAtStartup(LStringList arguments = {}, bool hiddenRun = false);
    // What start-up has left hidden, except in a hidden run.
    void ShowAfterStartup();
    bool IsHiddenAtStartup() const { return m_hiddenRun; }

    // The arguments of this process, or of a second one that has handed them over and waits for the reply. None bring
    // the window forward.
    void ProcessCommandLine(const LStringList& arguments, LaunchReply reply = {});

    // Asks OnCancel and closes. False if that refuses, or while a dialog is open.
    bool RequestQuit();

    // The same, when the user is logging out.
    bool RequestQuitForSessionEnd();

    // Closes without asking, after cancelling the dialogs that are open. The process ends with the window.
    void Close() override;
    void EndDialog(int) override { Close(); }

    // Any thread.
    virtual bool IsRunningDiscJob() const { return false; }

    void SetExitStatus(int status) { m_exitStatus = status; }
    int GetExitStatus() const { return m_exitStatus; }

    // Overrides pass on the commands that are not theirs.
    void OnCommand(int command, intptr_t extra) override;

    // With the project's file name, if there is one.
    void SetMainWindowTitle(std::string_view projectPath);

    LTabbedToolBar& GetToolBar() { return m_toolBar; }
    LStatusBar& GetStatusBar() { return m_statusBar; }
    LInfoBar& GetInfoBar() { return m_infoBar; }

    // Counts a use of the feature, and now and then suggests the related program in the info bar.
    void ShowSuggestion(Suggestion suggestion) { CountUseAndSuggest(m_infoBar, suggestion); }

    void EnableMenuItem(int command, bool enable) override;
    void EnableMenuItems(std::span<const int> commands, bool enable) override;
    void EnableMenuItemRange(int first, int last, bool enable) override;
    void CheckMenuItem(int command, bool checked) override;
    void CheckMenuRadioItem(int first, int last, int checked) override;
    void SetMenuItemText(int command, std::string_view title) override;
    void SetMenuItemTextEx(int command, std::string_view title, std::string_view extra) override;
    void SetMenuItemTextAndShortcut(int command, std::string_view title, AcceleratorTable shortcuts) override;
    void RemoveMenuItem(int command) override;
    void InsertMenuItemBefore(int before, int command, std::string_view title) override;
    void InsertMenuSeparator(int before) override;
    void InsertMenuSeparatorWithId(int before, int separator) override;
    void InsertMenuItemAfter(int after, int command, std::string_view title);
    void SetMenuItemToolTip(int command, std::string_view text);
    // The window sets its menus and never asks; the menu's state is read here from outside, as a user would see it.
    bool IsMenuItemEnabled(int command) const;

protected:
    LMainWindow();

    // Never empty. It can be called while a dialog or a job is running. The reply is empty for the own command line.
    virtual void HandleCommandLine(const LStringList& arguments, LaunchReply reply) = 0;

    // A line handed over to an instance that runs off screen cannot open the window that it wants: the sender is told
    // so, and true returned.
    bool RefuseWithoutDisplay(const LaunchReply& reply) const;
    virtual void RunOptionsDialog() = 0;

    // Places the bars, and arranges the layout in what they leave.
    virtual void LayoutClientArea(int width, int height);

    // Places the toolbar, the status bar and the info bar, and returns what is left between them.
    PixelRect LayoutBars(int width, int height);

    // For OnInit: the application menu, the table's menus, "Window" and "Help".
    void BuildMenuBar(std::span<const MenuTableRow> table, AcceleratorTable accelerators);

    void OnActivate() override;

    // Another launch without a command line.
    virtual void BringForwardOnLaunch();

private:
    void OnSize(int width, int height) final { LayoutClientArea(width, height); }
    void ProcessOwnCommandLine();
    bool HandleWindowCommand(int command);
    void ShutdownBookkeeping();

    LTabbedToolBar m_toolBar; // OnInit attaches it
    LStatusBar m_statusBar;
    LInfoBar m_infoBar;
    std::unique_ptr<FrameServices> m_services; // from ShowAtStartup on
    LWindowTimers m_closeRetry{[this](int) { Close(); }};
    LStringList m_ownArguments;
    bool m_ownArgumentsTaken = false;
    bool m_hiddenRun = false;
    bool m_sessionEnding = false;
    int m_exitStatus = 0;
};

// Any thread: true once the main window has closed.
bool IsAppClosingSignalled();

} // namespace tolvane
