// The rows that dialogs are commonly made of.
#include "gui/core/layout_table.h"

#include "gui/core/window_base.h"

#include <algorithm>

namespace tolvane {
namespace {

constexpr int kFrameSideGap = CharsWide(1.75);
constexpr int kFrameCaptionHeight = CharsHigh(1.29);
constexpr int kFrameBottomGap = CharsHigh(0.82);
constexpr int kWideButtonBarWidth = CharsWide(60);

template <typename Second>
std::vector<std::unique_ptr<LGUILayoutCell>> MakePair(int firstId, const CellAttributes& first, int secondId,
                                                      const CellAttributes& second)
{
    std::vector<std::unique_ptr<LGUILayoutCell>> cells;
    cells.push_back(std::make_unique<LGUILayoutControlCell>(firstId, first));
    cells.push_back(std::make_unique<Second>(secondId, second));
    return cells;
}

// Help, a spacer that takes all surplus, then the others. Returns the spacer.
LGUILayoutCell& FillButtonBar(LGUILayoutTable& bar, const StandardButtons& buttons)
{
    const auto button = [](int width) {
        return CellAttributes{.minWidth = width < 0 ? kDialogButtonWidth : width,
                              .minHeight = kLineHeight,
                              .alignX = CellAlign::Center,
                              .alignY = CellAlign::Center};
    };
    if (buttons.help)
        bar.AddControl(kCommandHelp, button(kLineHeight));
    LGUILayoutCell& spacer = bar.AddSpace({.weightX = kFullWeight});

    std::vector<std::unique_ptr<LGUILayoutCell>> cells;
    if (buttons.customId > 0)
        cells.push_back(std::make_unique<LGUILayoutControlCell>(buttons.customId, button(buttons.customWidth)));
    if (buttons.cancel)
        cells.push_back(std::make_unique<LGUILayoutControlCell>(kCommandCancel, button(buttons.cancelWidth)));
    if (buttons.ok)
        cells.push_back(std::make_unique<LGUILayoutControlCell>(kCommandOk, button(buttons.okWidth)));
    bar.AddCellsRow(std::move(cells), {.vertical = false});
    return spacer;
}

} // namespace

template <typename Cell, typename... Arguments>
Cell& LGUILayoutTable::AddRowOf(Arguments&&... arguments)
{
    BeginRow();
    Cell& cell = Add<Cell>(std::forward<Arguments>(arguments)...);
    EndRow();
    return cell;
}

LGUILayoutCell& LGUILayoutTable::AddSpace(const CellAttributes& attributes)
{
    return Add<LGUILayoutCell>(attributes);
}

LGUILayoutControlCell& LGUILayoutTable::AddControl(int id, const CellAttributes& attributes)
{
    return Add<LGUILayoutControlCell>(id, attributes);
}

void LGUILayoutTable::AddFixedWidthCell(int width, int cellWeightY)
{
    AddSpace({.minWidth = width, .weightY = cellWeightY});
}

void LGUILayoutTable::AddCellsRow(std::vector<std::unique_ptr<LGUILayoutCell>> cells, CellGaps gaps)
{
    for (size_t index = 0; index < cells.size() && cells[index]; ++index) {
        if (index > 0 && (gaps.horizontal || gaps.vertical))
            AddSpace({.minWidth = gaps.horizontal ? kControlGap : 0, .minHeight = gaps.vertical ? kRowGap : 0});
        AddCell(std::move(cells[index]));
    }
}

void LGUILayoutTable::AddControlPair(int labelId, const CellAttributes& label, int fieldId, const CellAttributes& field,
                                     CellGaps gaps)
{
    AddCellsRow(MakePair<LGUILayoutFieldCell>(labelId, label, fieldId, field), gaps);
}

void LGUILayoutTable::AddTwoControls(int firstId, const CellAttributes& first, int secondId,
                                     const CellAttributes& second, CellGaps gaps)
{
    AddCellsRow(MakePair<LGUILayoutControlCell>(firstId, first, secondId, second), gaps);
}

LGUILayoutCell& LGUILayoutTable::AddSpacerRow()
{
    return AddSpacerRow(kRowGap);
}

LGUILayoutCell& LGUILayoutTable::AddSpacerRow(int height, int cellWeightY)
{
    return AddRowOf<LGUILayoutCell>(
        CellAttributes{.minHeight = height, .weightX = kFullWeight, .weightY = cellWeightY});
}

LGUILayoutControlCell& LGUILayoutTable::AddControlRow(int id, const CellAttributes& attributes)
{
    return AddRowOf<LGUILayoutControlCell>(id, attributes);
}

LGUILayoutCollapsibleRow& LGUILayoutTable::AddControlPairRow(int labelId, const CellAttributes& label, int fieldId,
                                                             const CellAttributes& field, double foldLevel,
                                                             CellGaps gaps)
{
    auto& row = AddRowOf<LGUILayoutCollapsibleRow>(foldLevel);
    row.AddControlPair(labelId, label, fieldId, field, gaps);
    return row;
}

LGUILayoutSubTable& LGUILayoutTable::AddSubTable()
{
    return AddRowOf<LGUILayoutSubTable>();
}

LGUILayoutControlTable& LGUILayoutTable::AddControlTable(int id)
{
    return AddRowOf<LGUILayoutControlTable>(id);
}

LGUILayoutTable& LGUILayoutTable::AddBorderedCell(int left, int top, int right, int bottom)
{
    Reset();
    AddSpacerRow(top);
    AddFixedWidthCell(left, kFullWeight);
    auto& inner = Add<LGUILayoutTable>();
    AddFixedWidthCell(right, kFullWeight);
    AddSpacerRow(bottom);
    Finish();
    return inner;
}

LGUILayoutTable& LGUILayoutTable::BuildDialogFrame()
{
    return AddBorderedCell(kDialogMarginX, kDialogMarginY, kDialogMarginX, kDialogMarginY);
}

void LGUILayoutTable::AddStandardButtonRow(const StandardButtons& buttons)
{
    int columns = 1;
    for (const Slot& slot : GetSlots())
        columns = std::max(columns, slot.column + slot.cell->columnSpan);

    auto& frame = AddRowOf<LGUILayoutTable>();
    frame.columnSpan = columns;
    auto& bars = frame.BuildDialogFrame().Add<LGUILayoutAlternativeCell>(kLeastDetail);

    LGUILayoutCell& wideSpacer = FillButtonBar(bars.Wide(), buttons);
    wideSpacer.minWidth = std::max(0, kWideButtonBarWidth - 2 * kDialogMarginX - bars.Wide().MeasureSize().width);
    FillButtonBar(bars.Narrow(), buttons).minWidth = kControlGap;
}

LGUILayoutControlTable::LGUILayoutControlTable(int id) : m_id(id)
{
    AddMarginRow(kFrameCaptionHeight);
}

void LGUILayoutControlTable::AddMarginRow(int height)
{
    LGUILayoutTable::BeginRow();
    AddSpace({.minHeight = height, .weightX = kFullWeight});
    LGUILayoutTable::EndRow();
}

void LGUILayoutControlTable::Reset()
{
    LGUILayoutTable::Reset();
    AddMarginRow(kFrameCaptionHeight);
}

void LGUILayoutControlTable::BeginRow()
{
    LGUILayoutTable::BeginRow();
    AddFixedWidthCell(kFrameSideGap, kFullWeight);
}

void LGUILayoutControlTable::EndRow()
{
    if (IsRowOpen())
        AddFixedWidthCell(kFrameSideGap, kFullWeight);
    LGUILayoutTable::EndRow();
}

void LGUILayoutControlTable::Finish()
{
    AddMarginRow(kFrameBottomGap);
}

void LGUILayoutControlTable::Arrange(LWindowBase& window, const PixelRect& rect)
{
    window.MoveControl(m_id, rect);
    LGUILayoutTable::Arrange(window, rect);
}

void LGUILayoutControlTable::Show(LWindowBase& window, bool show)
{
    window.ShowControl(m_id, show);
    LGUILayoutTable::Show(window, show);
}

void LGUILayoutControlTable::CollectControlIds(std::vector<int>& ids) const
{
    ids.push_back(m_id);
    LGUILayoutTable::CollectControlIds(ids);
}

} // namespace tolvane
