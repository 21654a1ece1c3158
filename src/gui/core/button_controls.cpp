/*
 * Creates native buttons of several kinds and changes them later by id. The adding methods lead to
 * AddButtonOfKind, which also ties the click to the id, and the others look the button up through
 * FindButton and skip their work when it gives null. LCoolButtonContainer uses the same lookup on
 * a window set from outside, to control held state, borders, drawing and press commands.
 */
#include "gui/core/button_controls.h"

#include "gui/widgets/button.h"

namespace tolvane {
namespace {

using Kind = LNativeButton::Kind;

LNativeButton* AddButtonOfKind(LWindowBase& window, int id, Kind kind, std::string_view text, const PixelRect& rect)
{
    // The help id overrides the requested kind, so a button added with it looks like a help button
    // whichever method adds it.
    auto* button = AddControl<LNativeButton>(window, id, rect, id == kCommandHelp ? Kind::Help : kind, text);
    // The release slot carries the button's own id from the start. SetPushCommands may replace it.
    if (button)
        SetCommandSlot(button, CommandKey::Up, id);
    return button;
}

LNativeButton* FindButton(const LWindowBase* window, int id)
{
    // Accepts a null window, which is what a container holds until SetWindow is called.
    return window ? FindControl<LNativeButton>(*window, id) : nullptr;
}

} // namespace

void LButtonControls::AddButtonDefaultRect(int id, std::string_view text, const LButtonStyle& style)
{
    AddButtonEx(id, text, style, kUnplacedRect.x, kUnplacedRect.y, kUnplacedRect.width, kUnplacedRect.height);
}

void LButtonControls::AddButtonAt(int id, std::string_view text, const LButtonStyle& style, int x, int y, int width,
                                  int height)
{
    const Kind kind = style.isCheckButton ? Kind::CheckButton : Kind::Cool;
    if (auto* button = AddButtonOfKind(*this, id, kind, text, {x, y, width, height}))
        button->SetTextPosition(style.textPosition);
}

void LButtonControls::AddButtonEx(int id, std::string_view text, const LButtonStyle& style, int x, int y, int width,
                                  int height, bool dropDown)
{
    // Only the other branch applies the style, so a drop-down button keeps its own text position.
    if (dropDown)
        AddButtonOfKind(*this, id, Kind::DropDown, text, {x, y, width, height});
    else
        AddButtonAt(id, text, style, x, y, width, height);
}

void LButtonControls::AddCoolTextButton(int id, std::string_view text)
{
    AddButtonDefaultRect(id, text, {.textPosition = LButtonStyle::TextPosition::Left});
}

void LButtonControls::AddPushButton(int id, std::string_view text, int x, int y, int width, int height)
{
    AddButtonOfKind(*this, id, Kind::Push, text, {x, y, width, height});
}

void LButtonControls::AddPushButtonAutoSize(int id, std::string_view text)
{
    // The size is a starting value and is not measured from the text. A layout such as the
    // wizard's asks for the button's width and moves it.
    AddPushButton(id, text, 0, 0, kDialogButtonWidth, kLineHeight);
}

void LButtonControls::AddOkButtonText(int x, int y, int width, std::string_view text)
{
    AddPushButton(kCommandOk, text, x, y, width, kLineHeight);
    // Must follow the adding, because the button is looked up by its id.
    SetDefaultButton(kCommandOk);
}

void LButtonControls::AddCancelButton(int x, int y, int width)
{
    AddPushButton(kCommandCancel, "Cancel", x, y, width, kLineHeight);
    SetCancelButton(kCommandCancel);
}

void LButtonControls::AddOkCancelButtons(std::string_view okText)
{
    // In the order in which they stand, from the left, which is the order in which Tab reaches them.
    AddCancelButton(kUnplacedRect.x, kUnplacedRect.y, kDialogButtonWidth);
    // Both buttons start unplaced, so only the order of creation is settled here.
    AddOkButtonText(kUnplacedRect.x, kUnplacedRect.y, kDialogButtonWidth, okText);
}

void LButtonControls::AddHelpButton(int x, int y)
{
    AddButtonOfKind(*this, kCommandHelp, Kind::Help, "", {x, y, kLineHeight, kLineHeight});
}

void LButtonControls::SetButtonText(int id, std::string_view text)
{
    if (auto* button = FindButton(this, id))
        button->SetTitle(text);
}

std::string LButtonControls::GetButtonText(int id) const
{
    const auto* button = FindButton(this, id);
    // An empty result can mean an empty title or no such button.
    return button ? FromQt(button->Title()) : std::string();
}

void LButtonControls::SetButtonImage(int id, ImageId image)
{
    if (auto* button = FindButton(this, id))
        button->SetImage(LGuiImage(image));
}

void LButtonControls::SetDefaultButton(int id)
{
    if (auto* button = FindButton(this, id)) {
        // The kind changes first, so a cool button added earlier can also become the default.
        button->SetKind(Kind::Push);
        MakeDefaultButton(button);
    }
}

void LButtonControls::SetCancelButton(int id)
{
    if (auto* button = FindButton(this, id)) {
        button->SetKind(Kind::Push);
        MakeCancelButton(button);
    }
}

void LButtonControls::AddCheckBox(int id, std::string_view text, int x, int y, int width, int height)
{
    AddButtonOfKind(*this, id, Kind::CheckBox, text, {x, y, width, height});
}

void LButtonControls::AddCheckBoxDefault(int id, std::string_view text)
{
    AddButtonOfKind(*this, id, Kind::CheckBox, text, kUnplacedRect);
}

void LButtonControls::AddRadioButton(int id, std::string_view text, int x, int y, int width, int height)
{
    if (auto* button = AddButtonOfKind(*this, id, Kind::Radio, text, {x, y, width, height}))
        button->SetRadioGroup(m_radioGroup);
}

void LButtonControls::SetButtonCheck(int id, bool checked)
{
    if (auto* button = FindButton(this, id))
        button->setChecked(checked);
}

bool LButtonControls::IsButtonChecked(int id) const
{
    const auto* button = FindButton(this, id);
    // A missing button counts as unchecked.
    return button && button->isChecked();
}

void LCoolButtonContainer::SetCheckButtonState(int id, bool on)
{
    if (auto* button = FindButton(m_buttonWindow, id))
        button->SetHeldDown(on);
}

bool LCoolButtonContainer::IsButtonDown(int id) const
{
    const auto* button = FindButton(m_buttonWindow, id);
    return button && button->IsHeldDown();
}

void LCoolButtonContainer::SetButtonBorderOnHover(int id, bool onlyOnHover)
{
    if (auto* button = FindButton(m_buttonWindow, id))
        button->SetBorderOnHover(onlyOnHover);
}

void LCoolButtonContainer::DrawButtonCustom(int id)
{
    if (auto* button = FindButton(m_buttonWindow, id))
        button->SetCustomDraw(this);
}

void LCoolButtonContainer::SetPushCommands(int id, int upCommand, int downCommand, bool borderOnHover)
{
    auto* button = FindButton(m_buttonWindow, id);
    if (!button)
        return;
    button->SetBorderOnHover(borderOnHover);
    SetCommandSlot(button, CommandKey::Down, downCommand);
    // With neither command given, the release slot is left alone and a click still sends what it
    // sent before. With only a down command, say 12, the press sends 12 and the release slot is
    // set to kNoCommand, replacing the id stored when the button was added.
    if (upCommand != kNoCommand || downCommand != kNoCommand)
        SetCommandSlot(button, CommandKey::Up, upCommand);
}

} // namespace tolvane
