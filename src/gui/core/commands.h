// The command ids that the toolkit itself sends or understands, and the occasions on which a control raises one.
#pragma once

#include "base/bytes.h"

namespace tolvane {

// A command id made of four characters, the first in the highest byte.
consteval int CommandId(const char (&code)[5])
{
    return static_cast<int>(FourCc(code));
}

constexpr int kNoCommand = -1;

// OK, Cancel and Help are also the ids of their buttons.
constexpr int kCommandOk = CommandId("ok  ");
constexpr int kCommandCancel = CommandId("not!");
constexpr int kCommandHelp = CommandId("ahlp");
constexpr int kCommandWindowReady = CommandId("wrdy");
constexpr int kCommandPreferences = CommandId("pref");
constexpr int kCommandHide = CommandId("hide");
constexpr int kCommandHideOthers = CommandId("hido");
constexpr int kCommandMinimize = CommandId("mini");
constexpr int kCommandMinimizeAll = CommandId("mina");
constexpr int kCommandQuit = CommandId("quit");
constexpr int kCommandToggleToolbar = 9500;

constexpr int kButtonSeparatorId = 9501; // the line above a dialog's buttons
constexpr int kStatusBarId = 800;

// A control keeps one command id for each of these occasions: its command slots.
enum class CommandKey {
    Down,
    Up,
    EndEditing,
    MenuOpening,
    MenuClosed,
    Change,
    Slider,
    SliderPress,
    SliderRelease,
    ScrollBar,
    ContextMenu,
    Date,
    OutlineFocus,
    Paste,
    FieldClick,
    Focus,
    TextLimit,
    Selection,
    DoubleClick,
    Click,
};

} // namespace tolvane
