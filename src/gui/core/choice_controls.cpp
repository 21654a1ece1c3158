/*
 * Gives access by control id to pull-down lists, combo boxes and tab views. A call looks the id up
 * with FindControl as the widget type it expects and hands the work to that widget, which holds
 * the entries and the selection. When that lookup yields null, a change is dropped and a query
 * returns a fallback: -1, 0 or an empty string, depending on the method. Numbers are read from and
 * written as displayed text, not item data.
 */
#include "gui/core/choice_controls.h"

#include "base/text.h"
#include "gui/widgets/choice_views.h"
#include "gui/widgets/native_control.h"

#include <QLineEdit>

namespace tolvane {
namespace {

using PullDown = LNativePullDownList;
using ComboBox = LNativeComboBox;
using TabView = LNativeTabView;

// AddComboBox takes only a width from its caller, so this height serves for every combo box it
// adds.
constexpr int kComboBoxHeight = 22;

} // namespace

void LChoiceControls::AddPullDownList(int id, int x, int y, int width, int height)
{
    // The list's own id goes into its Selection slot as the default command. Combo boxes and tab
    // views get no such default when they are added here.
    if (auto* list = AddControl<PullDown>(*this, id, {x, y, width, height}))
        SetCommandSlot(list, CommandKey::Selection, id);
}

void LChoiceControls::AddPullDownListDefault(int id)
{
    // Goes through AddPullDownList so that the default Selection command is set here too.
    AddPullDownList(id, kUnplacedRect.x, kUnplacedRect.y, kUnplacedRect.width, kUnplacedRect.height);
}

void LChoiceControls::SetPullDownSelectionCommand(int id, int command)
{
    // Takes over the slot that AddPullDownList filled with the list's own id.
    SetControlCommand(id, CommandKey::Selection, command);
}

int LChoiceControls::InsertPullDownItem(int id, int index, std::string_view text, LItemData data)
{
    auto* list = FindControl<PullDown>(*this, id);
    // A result of -1 can mean a missing list or an empty text, which is turned away before the
    // widget sees it.
    return list && !text.empty() ? list->InsertEntry(index, ToQt(text), data) : -1;
}

void LChoiceControls::AddPullDownItems(int id, const std::vector<std::string_view>& texts)
{
    // Empty texts are skipped and leave no gap: "A", "", "B" added to an empty list become entries
    // 0 and 1.
    for (const std::string_view text : texts)
        AddPullDownItem(id, text);
}

void LChoiceControls::DeletePullDownItem(int id, int index)
{
    if (auto* list = FindControl<PullDown>(*this, id))
        list->DeleteEntry(index);
}

void LChoiceControls::ClearPullDown(int id)
{
    if (auto* list = FindControl<PullDown>(*this, id))
        list->ClearEntries();
}

int LChoiceControls::GetPullDownCount(int id) const
{
    const auto* list = FindControl<PullDown>(*this, id);
    // -1 sets a missing list apart from an empty one. GetComboBoxCount gives 0 in both cases.
    return list ? list->EntryCount() : -1;
}

std::string LChoiceControls::GetPullDownItemText(int id, int index) const
{
    const auto* list = FindControl<PullDown>(*this, id);
    return list ? FromQt(list->EntryText(index)) : std::string();
}

LItemData LChoiceControls::GetPullDownItemData(int id, int index) const
{
    const auto* list = FindControl<PullDown>(*this, id);
    // 0 is also the data of entries added without any, so it does not prove that the list is
    // missing.
    return list ? list->EntryData(index) : 0;
}

int LChoiceControls::FindPullDownItemByData(int id, LItemData data) const
{
    const auto* list = FindControl<PullDown>(*this, id);
    return list ? list->FindEntryWithData(data) : -1;
}

void LChoiceControls::SelectPullDownItem(int id, int index)
{
    // Only the upper end is checked, because -1 must get through to clear the selection. With 3
    // entries, 2 is selected, while 3 leaves the selection as it was.
    if (auto* list = FindControl<PullDown>(*this, id); list && index < list->EntryCount())
        list->SelectEntry(index);
}

void LChoiceControls::SelectPullDownByText(int id, std::string_view text)
{
    // A text that is not found gives a negative index, which max raises to 0, the first entry.
    if (auto* list = FindControl<PullDown>(*this, id))
        list->SelectEntry(std::max(0, list->FindEntry(ToQt(text))));
}

int LChoiceControls::GetPullDownSelection(int id) const
{
    const auto* list = FindControl<PullDown>(*this, id);
    return list ? list->SelectedEntry() : -1;
}

std::string LChoiceControls::GetPullDownSelectedText(int id) const
{
    return GetPullDownItemText(id, GetPullDownSelection(id));
}

long LChoiceControls::GetPullDownSelectedInt(int id) const
{
    // Parses the text of the selected entry; the data stored with the entry plays no part.
    return ParseNumber(GetPullDownSelectedText(id));
}

void LChoiceControls::AddComboBox(int id, int x, int y, int width)
{
    AddControl<ComboBox>(*this, id, {x, y, width, kComboBoxHeight});
}

void LChoiceControls::SetComboBoxExtended(int id, bool extended)
{
    // Must come before items with an image index above 0 are added, since a plain combo box
    // refuses those.
    if (auto* combo = FindControl<ComboBox>(*this, id))
        combo->SetExtended(extended);
}

void LChoiceControls::SetComboBoxNumeric(int id)
{
    if (auto* combo = FindControl<ComboBox>(*this, id))
        combo->SetNumeric();
}

void LChoiceControls::SetComboBoxSelectionCommand(int id, int command)
{
    SetControlCommand(id, CommandKey::Selection, command);
}

void LChoiceControls::SetComboBoxCommandForKey(int id, int command)
{
    // This slot is separate from Selection, so a combo box can send one command for a pick and
    // another for the end of editing.
    SetControlCommand(id, CommandKey::EndEditing, command);
}

int LChoiceControls::AddComboBoxItem(int id, std::string_view text, int imageIndex, LItemData data)
{
    auto* combo = FindControl<ComboBox>(*this, id);
    // The index may belong to an item that was there before, as a text is listed only once. An
    // empty text is not filtered here as it is for pull-down lists.
    return combo ? combo->AddItem(ToQt(text), imageIndex, data) : -1;
}

void LChoiceControls::AddComboBoxItems(int id, const std::vector<std::string_view>& texts)
{
    for (const std::string_view text : texts)
        AddComboBoxItem(id, text);
}

int LChoiceControls::GetComboBoxCount(int id) const
{
    const auto* combo = FindControl<ComboBox>(*this, id);
    return combo ? combo->EntryCount() : 0;
}

LItemData LChoiceControls::GetComboBoxItemData(int id, int index) const
{
    const auto* combo = FindControl<ComboBox>(*this, id);
    return combo ? combo->EntryData(index) : 0;
}

int LChoiceControls::FindComboBoxItem(int id, std::string_view text) const
{
    const auto* combo = FindControl<ComboBox>(*this, id);
    return combo ? combo->FindEntry(ToQt(text)) : -1;
}

void LChoiceControls::SelectComboBoxItem(int id, int index)
{
    // Both ends are checked, so -1 leaves the selection alone here instead of clearing it as in a
    // pull-down list.
    if (auto* combo = FindControl<ComboBox>(*this, id); combo && index >= 0 && index < combo->EntryCount())
        combo->SelectEntry(index);
}

int LChoiceControls::GetComboBoxSelection(int id) const
{
    const auto* combo = FindControl<ComboBox>(*this, id);
    return combo ? combo->SelectedEntry() : -1;
}

std::string LChoiceControls::GetComboBoxText(int id) const
{
    const auto* combo = FindControl<ComboBox>(*this, id);
    // This is the text in the input field, which need not match the text of an item.
    return combo ? FromQt(combo->currentText()) : std::string();
}

void LChoiceControls::SetComboBoxText(int id, std::string_view text)
{
    if (auto* combo = FindControl<ComboBox>(*this, id))
        combo->SetText(ToQt(text));
}

long LChoiceControls::GetComboBoxInt(int id) const
{
    return ParseNumber(GetComboBoxText(id));
}

void LChoiceControls::SetComboBoxInt(int id, long value)
{
    // Goes through SetComboBoxText, so an item showing the same number becomes selected as well.
    SetComboBoxText(id, IntToString(value));
}

void LChoiceControls::SelectComboBoxText(int id, int first, int last)
{
    // Since last is included, the length needs the + 1: first 2 and last 4 select 3 characters. A
    // last before first gives length 0. Positions count QString's UTF-16 units, not bytes, and
    // first may equal the text's length, the place after its end.
    if (auto* combo = FindControl<ComboBox>(*this, id); combo && first >= 0 && first <= combo->currentText().size())
        combo->lineEdit()->setSelection(first, std::max(0, last - first + 1));
}

void LChoiceControls::PasteComboBoxText(int id, std::string_view text)
{
    if (auto* combo = FindControl<ComboBox>(*this, id))
        combo->PasteOverSelection(ToQt(text));
}

void LChoiceControls::AddTabView(int id)
{
    AddControl<TabView>(*this, id, kUnplacedRect);
}

void LChoiceControls::AddTabViewAt(int id, int x, int y, int width, int height)
{
    AddControl<TabView>(*this, id, {x, y, width, height});
}

void LChoiceControls::SetTabSelectionCommand(int id, int command)
{
    SetControlCommand(id, CommandKey::Selection, command);
}

void LChoiceControls::InsertTab(int id, const std::vector<std::string_view>& labels)
{
    auto* tabs = FindControl<TabView>(*this, id);
    // Label n goes in at index n, which keeps the labels in order and pushes existing tabs to the
    // right: "A" and "B" in front of "X" give "A", "X" and then "A", "B", "X".
    for (int index = 0; tabs && index < std::ssize(labels); ++index)
        tabs->InsertTab(index, labels[index]);
}

void LChoiceControls::InsertTabPage(int id, std::string_view label, int index)
{
    if (auto* tabs = FindControl<TabView>(*this, id))
        tabs->InsertTab(index, label);
}

void LChoiceControls::RemoveTab(int id, int index)
{
    if (auto* tabs = FindControl<TabView>(*this, id))
        tabs->RemoveTab(index);
}

void LChoiceControls::RemoveAllTabs(int id)
{
    if (auto* tabs = FindControl<TabView>(*this, id))
        tabs->RemoveAllTabs();
}

int LChoiceControls::GetTabCount(int id) const
{
    const auto* tabs = FindControl<TabView>(*this, id);
    return tabs ? tabs->count() : 0;
}

int LChoiceControls::GetCurrentTab(int id) const
{
    const auto* tabs = FindControl<TabView>(*this, id);
    // A missing view gives 0, the same as a selected first tab, whereas a view without tabs gives
    // -1.
    return tabs ? tabs->currentIndex() : 0;
}

void LChoiceControls::SelectTab(int id, int index)
{
    if (auto* tabs = FindControl<TabView>(*this, id))
        tabs->SelectTab(index);
}

std::string LChoiceControls::GetTabLabel(int id, int index) const
{
    const auto* tabs = FindControl<TabView>(*this, id);
    return tabs ? FromQt(tabs->TabLabel(index)) : std::string();
}

} // namespace tolvane
