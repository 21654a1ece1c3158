// The rows that the encoder settings pages are made of. Each is a control, perhaps with a label, and is bound to a
// value of the settings record, which must outlive it.
#pragma once

#include "gui/core/window.h"

#include <functional>
#include <string>
#include <vector>

namespace tolvane {

using PageAction = std::function<void(LWindow& page)>;
using PageCondition = std::function<bool(LWindow& page)>;

struct PageRow {
    enum class Kind { GroupStart, Button, Labelled };

    // Each of these gives the row back, changed.
    PageRow Tip(std::string text) &&;
    PageRow Width(int pixels) &&; // of the control
    PageRow BesidePrevious() &&;
    PageRow EnabledIf(PageCondition condition) &&;
    PageRow ShownIf(PageCondition condition) &&; // a hidden row takes no room
    PageRow AlwaysStored() &&;                   // otherwise not while it is disabled or hidden
    PageRow OnChange(PageAction action) &&;      // by the user: a click, a choice or typing
    PageRow OnPick(PageAction action) &&;        // of a combo box: an entry was chosen from its list

    Kind kind = Kind::Labelled;
    int id = 0;
    int idCount = 1; // a number input has a second id for its text field
    std::string label;
    int labelId = 0;
    int width = 0;
    bool besidePrevious = false;
    bool alwaysStored = false;
    std::string tip;

    PageAction create;
    PageAction load;
    PageAction store;
    PageAction changed;
    PageAction picked;
    PageCondition enabledIf;
    PageCondition shownIf;
};

// A bool, an int or an enumeration of the record, seen as an int.
class PageValue {
public:
    template <typename T>
    PageValue(T& value) requires std::is_scalar_v<T> : get([&value] { return int(value); }),
                                                       set([&value](int number) { value = T(number); })
    {}
    PageValue(std::function<int()> getter, std::function<void(int)> setter)
        : get(std::move(getter)), set(std::move(setter))
    {}

    std::function<int()> get;
    std::function<void(int)> set;
};

struct PageChoice {
    std::string text;
    int value = 0;
};
using PageChoices = std::vector<PageChoice>;

PageChoices NumberChoices(const std::vector<int>& numbers);
PageChoices IndexChoices(const std::vector<std::string_view>& texts); // each stands for its position

// For pull-down lists, including those that a page fills anew. Without such a value, the entry `fallback` is selected.
void FillChoices(LWindow& page, int id, const PageChoices& choices);
void SelectChoice(LWindow& page, int id, int value, int fallback = 0);
int GetChoice(const LWindow& page, int id);

PageCondition IsChecked(int id);

// A group box around the rows up to the next GroupRow.
PageRow GroupRow(int id, std::string_view title);

PageRow ButtonRow(int id, std::string_view text, PageAction action);
PageRow CheckRow(int id, std::string_view text, PageValue value);

// On while the value is `meaning`. The buttons of one group exclude each other.
PageRow RadioRow(int id, std::string_view text, PageValue value, int meaning);

PageRow ListRow(int id, std::string_view label, PageChoices choices, PageValue value, int fallback = 0);

// Any number can be typed; the page checks it.
PageRow NumberComboRow(int id, std::string_view label, const std::vector<int>& suggestions, int& value);

// A field with arrows. What is stored lies in the range.
PageRow StepperRow(int id, std::string_view label, int& value, int minimum, int maximum);

} // namespace tolvane
