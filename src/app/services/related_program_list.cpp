#include "app/services/related_program_list.h"

#include "gui/controls/control_colors.h"
#include "gui/paint/control_font.h"

#include <bit>

namespace tolvane {
namespace {

constexpr int kWidth = 650;
constexpr int kIntroductionHeight = 4 * kLineHeight;
constexpr int kRowsTop = kIntroductionHeight + kLineHeight + 2 * kRowGap;
constexpr int kRowHeight = 2 * kLineHeight + kDialogMarginY;
constexpr int kIndent = kLineHeight + kControlGap;

} // namespace

PixelSize RelatedProgramList::GetSize() const
{
    return {kWidth, kRowsTop + GetCount() * kRowHeight};
}

void RelatedProgramList::AddControls(int x, int y)
{
    m_window.AddStaticTextAt(kIntroduction,
                             "These options are not required for Tolvane to function. They are optional extras that "
                             "may complement Tolvane and provide additional functionality.\n\n"
                             "Select the tools you would like to use:",
                             {}, x, y, kWidth, kIntroductionHeight);
    m_window.AddCheckBox(kSelectAll, "Select all", x, y + kIntroductionHeight + kRowGap / 2, kWidth, kLineHeight);
    m_window.ShowControl(kSelectAll, GetCount() > 1);
    for (int row = 0; row < GetCount(); ++row)
        AddRow(row, x, y + kRowsTop + row * kRowHeight);
}

void RelatedProgramList::AddRow(int row, int x, int y)
{
    const SuiteProgramRow& program = *m_programs[row].row;
    m_window.AddCheckBox(kFirstCheckBox + row, "", x, y, kLineHeight, kLineHeight);

    m_window.AddStaticText(kFirstTitle + row, program.title);
    ApplyGuiFontToView(m_window.GetControlHandle(kFirstTitle + row), LGuiFont::CreateSystemRelative(2, {.bold = true}));
    const int titleWidth = m_window.GetStaticTextWidth(kFirstTitle + row) + kControlGap;
    m_window.MoveControl(kFirstTitle + row, x + kIndent, y, titleWidth, kLineHeight);

    m_window.AddStaticTextAt(kFirstMaker + row, "by Qor Software", {}, x + kIndent + titleWidth, y + 1,
                             kWidth - kIndent - titleWidth, kLineHeight);
    m_window.SetStaticTextColor(kFirstMaker + row, kMutedTextColor);
    m_window.AddStaticTextAt(kFirstDescription + row, program.description, {}, x + kIndent, y + kLineHeight + 1,
                             kWidth - kIndent, kLineHeight);
}

RelatedProgramSelection RelatedProgramList::GetSelection() const
{
    RelatedProgramSelection selection = 0;
    for (int row = 0; row < GetCount(); ++row)
        selection |= m_window.IsChecked(kFirstCheckBox + row) ? m_programs[row].bit : 0;
    return selection;
}

void RelatedProgramList::CheckAll(bool checked)
{
    for (int row = 0; row < GetCount(); ++row)
        m_window.SetButtonCheck(kFirstCheckBox + row, checked);
}

bool RelatedProgramList::OnCommand(int command)
{
    if (command == kSelectAll)
        CheckAll(m_window.IsChecked(kSelectAll));
    return command == kSelectAll;
}

void RelatedProgramList::UpdateControls()
{
    m_window.SetButtonCheck(kSelectAll, std::popcount(GetSelection()) == GetCount());
}

} // namespace tolvane
