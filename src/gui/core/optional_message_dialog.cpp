/*
 * Shows a message whose answers are command link buttons, with an optional detail text, check box
 * and cancel button. DoModal runs the dialog; OnInit creates the controls first and then has
 * BuildLayout measure them, since the texts decide the size. Buttons get consecutive control ids
 * from kFirstAction, and OnCommand turns the pressed one back into the id its action was given.
 * OnDestroy saves the check box state for the caller.
 */
#include "gui/core/optional_message_dialog.h"

#include "gui/paint/control_font.h"

#include <algorithm>

namespace tolvane {
namespace {

constexpr float kHeadlineScale = 1.3f;
// 50 * 8 + 2 * 16 = 432 pixels.
constexpr int kLeastContentWidth = CharsWide(50) + 2 * kDialogMarginX;

} // namespace

LOptionalMessageDialog::LOptionalMessageDialog(LWindow* owner, std::string_view caption, std::string_view text,
                                               std::string_view detail, std::vector<MessageAction> actions,
                                               int defaultActionId, bool closeVariant)
    : m_owner(owner), m_caption(caption), m_text(text), m_detail(detail), m_actions(std::move(actions)),
      m_defaultActionId(defaultActionId), m_closeVariant(closeVariant)
{
    // The list ends at the first action without a positive id, and whatever follows is dropped
    // too: ids 3, 0, 5 leave only 3. Results from actions are therefore positive and cannot be
    // mistaken for -1.
    m_actions.erase(std::ranges::find_if(m_actions, [](const MessageAction& action) { return action.id <= 0; }),
                    m_actions.end());
}

int LOptionalMessageDialog::DoModal()
{
    // Reset for each run, so that an earlier answer cannot come back when no action is chosen.
    m_result = -1;
    return DoModalWithSize(m_owner, 0, 0) ? m_result : -1; // OnInit finds the size
}

void LOptionalMessageDialog::OnInit()
{
    SetTitle(m_caption);
    SetClosable(m_closeVariant);
    AddStaticText(kMessage, m_text);
    // Has to come before BuildLayout, because the larger bold font changes the height of the
    // wrapped text.
    ApplyGuiFontToView(GetControlHandle(kMessage), LGuiFont::CreateScaled(kHeadlineScale, {.bold = true}));
    if (!m_detail.empty())
        AddStaticText(kDetail, m_detail);

    const int widestAction = AddActionButtons();
    if (showCheckBox) {
        AddCheckBoxDefault(kCheckBox, checkBoxText);
        SetButtonCheck(kCheckBox, checkState);
    }
    if (m_allowCancel) {
        AddCancelButton(0, 0, kDialogButtonWidth);
        SetButtonText(kCommandCancel, m_closeVariant ? "Close" : "Cancel");
    }
    if (showCheckBox || m_allowCancel)
        AddSeparatorDefault(kButtonSeparatorId);

    // The lower bound keeps the limits of the clamp in order. A work area 400 wide would allow
    // only 400 - 64 = 336, less than the minimum of 432.
    const int widestAllowed = std::max(kLeastContentWidth, GetWorkArea().width - 4 * kDialogMarginX);
    BuildLayout(std::clamp(widestAction, kLeastContentWidth, widestAllowed));
    const PixelSize size = GetLayout().MeasureSize();
    SetSize(size.width, size.height);
}

// Returns the width of the widest.
int LOptionalMessageDialog::AddActionButtons()
{
    int width = 0;
    // The first action is the default unless another one matches; if several match, the last wins.
    int defaultButton = kFirstAction;
    int id = kFirstAction;
    for (const MessageAction& action : m_actions) {
        AddCommandLinkButton(id, action.title, action.note);
        width = std::max(width, GetCommandLinkButtonSize(id).width);
        if (action.id == m_defaultActionId)
            defaultButton = id;
        ++id;
    }
    SetDefaultButton(defaultButton);
    SetDefaultControl(defaultButton);
    return width;
}

void LOptionalMessageDialog::BuildLayout(int width)
{
    LGUILayoutTable& body = GetLayout().BuildDialogFrame();
    const auto addRow = [&](int id, int height, int gapAbove) {
        body.AddSpacerRow(gapAbove);
        body.AddControlRow(id, {.minWidth = width, .minHeight = height, .weightX = kFullWeight});
    };
    addRow(kMessage, GetStaticTextHeight(kMessage, width), 0);
    if (!m_detail.empty())
        addRow(kDetail, GetStaticTextHeight(kDetail, width), kRowGap);
    for (int id = kFirstAction; id < kFirstAction + std::ssize(m_actions); ++id)
        addRow(id, GetCommandLinkButtonSize(id).height, kRowGap);
    // OnInit adds the separator only along with a check box or a cancel button, so without it
    // there is no bottom row to lay out.
    if (!GetControlHandle(kButtonSeparatorId))
        return;

    addRow(kButtonSeparatorId, 1, kRowGap);
    body.AddSpacerRow(kDialogMarginY);
    LGUILayoutTable& bottom = body.AddSubTable();
    bottom.AddControl(kCheckBox, {.minWidth = GetCheckBoxWidth(kCheckBox), .minHeight = kLineHeight});
    // The stretching space takes up the spare width and pushes the cancel button to the far end.
    bottom.AddSpace({.minWidth = kControlGap, .weightX = kFullWeight});
    bottom.AddControl(kCommandCancel, {.minWidth = GetDialogButtonWidth(), .minHeight = kLineHeight});
}

void LOptionalMessageDialog::OnDestroy()
{
    if (showCheckBox)
        checkState = IsButtonChecked(kCheckBox);
}

void LOptionalMessageDialog::OnCommand(int command, intptr_t extra)
{
    // Control ids follow the order of the list. With actions 7 and 9, the second button sends
    // kFirstAction + 1 and the result is 9. Other commands, such as cancel, go to the base class.
    if (command < kFirstAction || command >= kFirstAction + std::ssize(m_actions))
        return LDialogWindow::OnCommand(command, extra);
    // Stored before EndDialog, as DoModal returns it once the dialog has ended.
    m_result = m_actions[command - kFirstAction].id;
    EndDialog(kCommandOk);
}

} // namespace tolvane
