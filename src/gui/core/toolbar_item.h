// One row of a toolbar's table, for the native toolbar and the tabbed one alike.
#pragma once

#include "gui/paint/image_ids.h"

#include <cstdint>
#include <string_view>

namespace tolvane {

// Split: an arrow beside the button opens a drop-down. DropDown: the whole button does.
// Selectable: one of a group is chosen. Check: it is on or off by itself.
enum class ToolBarItemKind : uint8_t {
    Button = 0,
    Split = 3,
    FlexibleSpace = 5,
    Separator = 6,
    Selectable = 7,
    SelectableSplit = 8,
    SelectableDropDown = 9,
    Check = 10,
    SmallSplit = 11,
    SmallSelectable = 14,
    SmallCheck = 15,
    DropDown = 16,
    CheckSplit = 17,
    CheckDropDown = 18,
};

struct ToolBarItem {
    using Kind = ToolBarItemKind;

    Kind kind = Kind::Button;
    int command = 0;
    ImageId icon = ImageId::None;
    std::string_view label;
    std::string_view toolTip;

    constexpr bool IsSplit() const
    {
        return kind == Kind::Split || kind == Kind::SelectableSplit || kind == Kind::SmallSplit ||
               kind == Kind::CheckSplit;
    }

    constexpr bool IsWholeDropDown() const
    {
        return kind == Kind::SelectableDropDown || kind == Kind::DropDown || kind == Kind::CheckDropDown;
    }

    constexpr bool IsSelectable() const
    {
        return kind == Kind::Selectable || kind == Kind::SelectableSplit || kind == Kind::SelectableDropDown ||
               kind == Kind::SmallSelectable;
    }

    constexpr bool IsCheck() const
    {
        return kind == Kind::Check || kind == Kind::SmallCheck || kind == Kind::CheckSplit ||
               kind == Kind::CheckDropDown;
    }
};

} // namespace tolvane
