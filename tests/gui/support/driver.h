// Works a window as a user would, with input events that take the same road as the desktop's.
//
// Whatever opens a modal window returns only when that has closed, so say beforehand what is to happen to it:
//
//     Driver user(window);
//     Script script;
//     script.AnswerMessageBox("Erase this disc?", "Erase");
//     script.InDialog("Burn", [](Driver& dialog) { dialog.Click(kCommandOk); });
//     user.Click(kEraseButton);
//     script.Wait();
#pragma once

#include "gui/core/dialog_window.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;
class QWindow;
class QPoint;

namespace tolvane {

// Handles events until the condition holds. False after a time that only a failing test reaches.
[[nodiscard]] bool Eventually(const std::function<bool()>& condition);

// An open window that notes its commands.
class TestWindow : public LDialogWindow {
public:
    explicit TestWindow(int width = 640, int height = 480);

    void OnCommand(int command, intptr_t extra) override;
    void UpdateControls() override { ++updates; }

    // The commands since the last call, after those that were posted have arrived.
    std::vector<int> TakeCommands();

    std::function<void(int command)> onCommand; // may delete the window
    int updates = 0;

private:
    std::vector<int> m_commands;
};

class Driver {
public:
    explicit Driver(LWindowBase& window);

    LWindow& Window() const;

    // The window's own control, or else the visible one of a window embedded in it. Fails the test if there is none.
    ViewHandle Find(int id) const;

    // For reading a control's state: the window, perhaps an embedded one, that has it.
    LWindow& OwnerOf(int id) const;

    // Points are in the control's pixels. Without one, the click goes to the control's middle.
    void Click(int id);
    void Click(int id, PixelPoint point, uint32_t modifiers = 0);
    void DoubleClick(int id, PixelPoint point);
    void RightClick(int id, PixelPoint point);
    void Drag(int id, PixelPoint from, PixelPoint to);
    // The pointer moves there, with the left button held between Press and Release.
    void Hover(int id, PixelPoint point);
    void Press(int id, PixelPoint point);
    void Release(int id, PixelPoint point);

    void Focus(int id);
    void Type(std::string_view text);         // into whatever has the keyboard
    void Type(int id, std::string_view text); // in place of the control's text
    void PressKey(LKey key);

    // Chooses from the menu bar, such as {"File", "Open..."}. Fails the test if the item is missing or disabled.
    void ChooseMenuItem(const std::vector<std::string>& path);
    void ClickCloseBox();
    void DropFiles(const std::vector<std::string>& paths);

    // Every text that the window shows in labels and buttons, a line each.
    std::string VisibleText() const;
    void SaveScreenshot(const std::string& path) const;

private:
    ViewHandle Activate() const;
    // Sends a mouse event at the point of the control, in the coordinates of its window.
    void SendMouse(int id, PixelPoint point, void (*send)(QWindow* window, QPoint at));

    WindowRef m_window;
};

// What to do with the modal windows and menus that are about to open, in their order. Steps that never ran fail the
// test, and so does a message box or file panel that no step expects; it is then dismissed, so that nothing hangs.
class Script {
public:
    Script();
    ~Script();

    // `text` is any part of the caption or the body.
    void AnswerMessageBox(std::string_view text, std::string_view button, bool tickCheckBox = false);
    // As a user who takes the button that the box offers first.
    void PressReturnInMessageBox(std::string_view text);

    // No paths: Cancel. Several must share a folder.
    void AnswerFilePanel(std::vector<std::string> paths);
    void ChoosePopupItem(std::string_view title);

    // Runs once a modal window whose title contains `title` is in front. Later steps go on while it runs, so that
    // they can answer what it opens; another InDialog for the same window waits its turn.
    void InDialog(std::string_view title, std::function<void(Driver&)> action);

    // Runs once the condition holds.
    void When(std::function<bool()> condition, std::function<void()> action);

    // Handles events until every step has run.
    void Wait();

private:
    struct Step {
        std::string description;
        std::function<bool()> isDue;
        std::function<void()> run;
    };

    void Poll();
    void GiveUp();

    std::deque<Step> m_steps;
    WindowRef m_busyDialog;               // the one whose InDialog action is running
    const QObject* m_busyPanel = nullptr; // the file panel whose answer is being taken
    uint64_t m_timer = 0;
    int m_idlePolls = 0;
};

} // namespace tolvane
