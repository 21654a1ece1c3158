/*
 * Builds the rows of a settings page as data: each row builder returns a PageRow whose closures
 * create the control, load it from the bound value and store it back. No window is touched until
 * those closures get a page, and create has to run before load and store, which reach the control
 * by its id. Values are bound by reference, whereas texts, choices and suggestions are copied or
 * moved into the closures, so of these only the values have to outlive the rows.
 */
#include "app/video/settings/page_rows.h"

#include "base/text.h"

namespace tolvane {
namespace {

constexpr int kListWidth = 256;
constexpr int kNumberWidth = 120;

// The label's id follows the control's own ids: a list at 10002 has its label at 10003, while a
// stepper at 10009, which takes two ids, has it at 10011. Other controls of the page must leave
// these ids free.
PageRow LabelledRow(int id, std::string_view label, int width, int idCount = 1)
{
    return {.id = id, .idCount = idCount, .label = std::string(label), .labelId = id + idCount, .width = width};
}

} // namespace

// Like the other setters, this needs an rvalue, so that a chain moves one row along without
// copying its closures. A named row has to go through std::move first.
PageRow PageRow::Tip(std::string text) &&
{
    tip = std::move(text);
    return std::move(*this);
}

PageRow PageRow::Width(int pixels) &&
{
    width = pixels;
    return std::move(*this);
}

PageRow PageRow::BesidePrevious() &&
{
    besidePrevious = true;
    return std::move(*this);
}

PageRow PageRow::EnabledIf(PageCondition condition) &&
{
    enabledIf = std::move(condition);
    return std::move(*this);
}

PageRow PageRow::ShownIf(PageCondition condition) &&
{
    shownIf = std::move(condition);
    return std::move(*this);
}

PageRow PageRow::AlwaysStored() &&
{
    alwaysStored = true;
    return std::move(*this);
}

PageRow PageRow::OnChange(PageAction action) &&
{
    changed = std::move(action);
    return std::move(*this);
}

PageRow PageRow::OnPick(PageAction action) &&
{
    picked = std::move(action);
    return std::move(*this);
}

PageChoices NumberChoices(const std::vector<int>& numbers)
{
    PageChoices choices;
    for (const int number : numbers)
        choices.push_back({std::to_string(number), number});
    return choices;
}

PageChoices IndexChoices(const std::vector<std::string_view>& texts)
{
    PageChoices choices;
    // The size is read before the entry is added, so the first text gets 0 and the third gets 2.
    for (const std::string_view text : texts)
        choices.push_back({std::string(text), int(choices.size())});
    return choices;
}

void FillChoices(LWindow& page, int id, const PageChoices& choices)
{
    page.ClearPullDown(id);
    for (const PageChoice& choice : choices)
        page.AddPullDownItemWithData(id, choice.text, LItemData(choice.value));
}

void SelectChoice(LWindow& page, int id, int value, int fallback)
{
    const int index = page.FindPullDownItemByData(id, LItemData(value));
    // A negative index means that no entry carries the value. The fallback is then used as a
    // position in the list, not as a value to look for.
    page.SelectPullDownItem(id, index < 0 ? fallback : index);
}

int GetChoice(const LWindow& page, int id)
{
    return int(page.GetPullDownItemData(id, page.GetPullDownSelection(id)));
}

PageCondition IsChecked(int id)
{
    return [id](LWindow& page) { return page.IsChecked(id); };
}

PageRow GroupRow(int id, std::string_view title)
{
    return {.kind = PageRow::Kind::GroupStart, .id = id, .create = [id, title = std::string(title)](LWindow& page) {
                page.AddGroupBox(id, title, 0, 0, 0, 0);
            }};
}

// The action is bound to no value, so load and store stay empty, and calling an empty
// std::function throws.
PageRow ButtonRow(int id, std::string_view text, PageAction action)
{
    PageRow row = LabelledRow(id, "", kListWidth);
    row.create = [id, text = std::string(text)](LWindow& page) { page.AddButton(id, text); };
    return std::move(row).OnChange(std::move(action));
}

PageRow CheckRow(int id, std::string_view text, PageValue value)
{
    return {.kind = PageRow::Kind::Button,
            .id = id,
            .create = [id, text = std::string(text)](LWindow& page) { page.AddCheckBoxDefault(id, text); },
            .load = [=](LWindow& page) { page.SetButtonCheck(id, value.get() != 0); },
            .store = [=](LWindow& page) { value.set(page.IsChecked(id)); }};
}

// A button that is off writes back the current value, so the buttons of a group can be stored in
// any order. If the value is 2 and the user picks 1, the button for 0 stores 2 again, the one for
// 1 stores 1, and the one for 2 then keeps that 1.
PageRow RadioRow(int id, std::string_view text, PageValue value, int meaning)
{
    return {.kind = PageRow::Kind::Button,
            .id = id,
            .create = [id, text = std::string(text)](LWindow& page) { page.AddRadioButton(id, text, 0, 0, 0, 0); },
            .load = [=](LWindow& page) { page.SetButtonCheck(id, value.get() == meaning); },
            .store = [=](LWindow& page) { value.set(page.IsChecked(id) ? meaning : value.get()); }};
}

PageRow ListRow(int id, std::string_view label, PageChoices choices, PageValue value, int fallback)
{
    PageRow row = LabelledRow(id, label, kListWidth);
    row.create = [id, choices = std::move(choices)](LWindow& page) {
        page.AddPullDownListDefault(id);
        FillChoices(page, id, choices);
    };
    row.load = [=](LWindow& page) { SelectChoice(page, id, value.get(), fallback); };
    row.store = [=](LWindow& page) { value.set(GetChoice(page, id)); };
    return row;
}

PageRow NumberComboRow(int id, std::string_view label, const std::vector<int>& suggestions, int& value)
{
    PageRow row = LabelledRow(id, label, kNumberWidth);
    // Copies the suggestions, because the caller's vector may be gone by the time the page is
    // created.
    row.create = [=](LWindow& page) {
        page.AddComboBox(id, 0, 0, kNumberWidth);
        page.SetComboBoxNumeric(id);
        page.SetControlCommand(id, CommandKey::Change, id);
        for (const int number : suggestions)
            page.AddComboBoxItem(id, std::to_string(number));
    };
    row.load = [id, &value](LWindow& page) { page.SetComboBoxInt(id, value); };
    row.store = [id, &value](LWindow& page) { value = ParseInt(page.GetComboBoxText(id)); };
    return row;
}

PageRow StepperRow(int id, std::string_view label, int& value, int minimum, int maximum)
{
    // Two ids are reserved, so the label moves on to id + 2 and does not collide with the text
    // field.
    PageRow row = LabelledRow(id, label, kNumberWidth, 2);
    row.create = [=](LWindow& page) {
        page.AddUpDownInput(id, {.digitsOnly = true}, 0, 0, kNumberWidth);
        // The range belongs to creation, so it is in place before load sets the value.
        page.SetUpDownRange(id, minimum, maximum);
    };
    row.load = [id, &value](LWindow& page) { page.SetUpDownValue(id, value); };
    row.store = [id, &value](LWindow& page) { value = page.GetUpDownValue(id); };
    return row;
}

} // namespace tolvane
