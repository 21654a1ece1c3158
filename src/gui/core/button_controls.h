// Push, cool and check buttons, check boxes and radio buttons. A click sends the button's id as a command.
#pragma once

#include "gui/core/window_base.h"
#include "gui/paint/image_ids.h"

#include <string>
#include <string_view>

namespace tolvane {

class LPaintContext;

struct LButtonStyle {
    enum class TextPosition { Left = 0, Default = 1, BelowImage = 2 };

    bool isCheckButton = false; // stays pressed after a click
    TextPosition textPosition = TextPosition::Default;
};

// Controls made without a rectangle wait out of sight until the layout places them. Here and in the other
// control families, a call whose id names no control of the right kind does nothing and returns an empty result.
class LButtonControls : public virtual LWindowBase {
public:
    // Cool buttons: the plain rectangular kind, which may carry an image.
    void AddButton(int id, std::string_view text) { AddButtonDefaultRect(id, text, {}); }
    void AddButtonNoText(int id) { AddButtonDefaultRect(id, "", {}); }
    void AddButtonDefaultRect(int id, std::string_view text, const LButtonStyle& style);
    void AddButtonAt(int id, std::string_view text, const LButtonStyle& style, int x, int y, int width, int height);
    // A drop-down button has an arrow at its right end and ignores the style.
    void AddButtonEx(int id, std::string_view text, const LButtonStyle& style, int x, int y, int width, int height,
                     bool dropDown = false);
    void AddCoolImageButton(int id) { AddButtonNoText(id); }
    void AddCoolTextButton(int id, std::string_view text);

    void AddPushButton(int id, std::string_view text, int x, int y, int width, int height);
    void AddPushButtonAutoSize(int id, std::string_view text);
    void AddOkButton(int x, int y, int width) { AddOkButtonText(x, y, width, "OK"); }
    void AddOkButtonText(int x, int y, int width, std::string_view text);
    void AddCancelButton(int x, int y, int width);
    void AddOkCancelButtons(std::string_view okText = "OK");
    void AddHelpButton(int x, int y);

    void SetButtonText(int id, std::string_view text);
    std::string GetButtonText(int id) const;
    void SetButtonImage(int id, ImageId image);
    // Each turns the button into a push button, which then answers Return or Escape.
    void SetDefaultButton(int id);
    void SetCancelButton(int id);

    void AddCheckBox(int id, std::string_view text, int x, int y, int width, int height);
    void AddCheckBoxDefault(int id, std::string_view text);

    // Radio buttons exclude those added since the last BeginRadioGroup or group box.
    void BeginRadioGroup() { ++m_radioGroup; }
    void AddRadioButton(int id, std::string_view text, int x, int y, int width, int height);

    // Setting the state sends no command.
    void SetButtonCheck(int id, bool checked);
    void SetButtonState(int id, bool on) { SetButtonCheck(id, on); }
    bool IsButtonChecked(int id) const;
    bool IsChecked(int id) const { return IsButtonChecked(id); }

private:
    int m_radioGroup = 0;
};

// Drives the press state and the press and release commands of a window's tool buttons.
class LCoolButtonContainer {
public:
    virtual ~LCoolButtonContainer() = default;

    void SetWindow(LWindowBase* window) { m_buttonWindow = window; }

    // Makes the button a check button, unless it is one.
    void SetCheckButtonState(int id, bool on);
    void CheckButtonOn(int id) { SetCheckButtonState(id, true); }
    void CheckButtonOff(int id) { SetCheckButtonState(id, false); }
    // What SetCheckButtonState last set, even if a click has toggled the button since.
    bool IsButtonDown(int id) const;

    void SetButtonBorderOnHover(int id, bool onlyOnHover);
    // With a down command, the up command is sent wherever the mouse is released. The button's own id follows it,
    // unless it is one of the two.
    void SetPushCommands(int id, int upCommand, int downCommand, bool borderOnHover);

    // From now on PaintButton draws this button, in place of its usual look. The container must outlive the window.
    void DrawButtonCustom(int id);
    virtual void PaintButton(LPaintContext& /*context*/, int /*id*/) {}

private:
    LWindowBase* m_buttonWindow = nullptr;
};

} // namespace tolvane
