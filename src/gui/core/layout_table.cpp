#include "gui/core/layout_table.h"

#include "gui/core/window_base.h"

#include <algorithm>
#include <cstdint>

namespace tolvane {
namespace {

constexpr CellAttributes kTableAttributes{
    .weightX = kFullWeight, .weightY = kFullWeight, .alignX = CellAlign::Center, .alignY = CellAlign::Center};

// Just below a column's level: the highest level at which it is hidden.
constexpr double kLevelStep = 0.0001;

// What the cells that start in one row or column make of it.
struct Track {
    std::optional<int> weight;
    int maximum = 0;

    void Include(int cellWeight, int preferredSize)
    {
        weight = std::min(weight.value_or(cellWeight), cellWeight);
        maximum = std::max(maximum, preferredSize);
    }
};

std::vector<int> SumWeights(const std::vector<Track>& tracks)
{
    std::vector<int> sums{0};
    for (const Track& track : tracks)
        sums.push_back(sums.back() + track.weight.value_or(0));
    return sums;
}

int SumMaxima(const std::vector<Track>& tracks)
{
    int64_t sum = 0;
    for (const Track& track : tracks)
        sum += track.maximum;
    return static_cast<int>(std::min<int64_t>(sum, kUnbounded));
}

// Narrows a stretch to the preferred length, if it is longer.
void Align(int& start, int& length, int preferred, CellAlign align)
{
    const int surplus = std::max(length - preferred, 0);
    start += align == CellAlign::Center ? surplus / 2 : align == CellAlign::End ? surplus : 0;
    length -= surplus;
}

} // namespace

// The last track of the span takes all that is missing.
void LGUILayoutTable::Axis::Require(int first, int span, int size)
{
    const int missing = size - (edges[first + span] - edges[first]);
    for (size_t edge = first + span; missing > 0 && edge < edges.size(); ++edge)
        edges[edge] += missing;
}

std::vector<int> LGUILayoutTable::Axis::Stretch(int size) const
{
    std::vector<int> stretched = edges;
    const int64_t surplus = size - edges.back();
    if (surplus > 0 && weightSums.back() > 0) {
        for (size_t edge = 0; edge < edges.size(); ++edge)
            stretched[edge] += static_cast<int>(surplus * weightSums[edge] / weightSums.back());
    }
    return stretched;
}

LGUILayoutTable::LGUILayoutTable() : LGUILayoutCell(kTableAttributes) {}

LGUILayoutTable::LGUILayoutTable(const LGUILayoutTable& other)
    : LGUILayoutCell(other), levelFollowsWidth(other.levelFollowsWidth), m_foldLevel(other.m_foldLevel),
      m_rows(other.m_rows.size()), m_columns(other.m_columns), m_rowOpen(other.m_rowOpen)
{
    for (const Slot& slot : other.GetSlots())
        m_rows[slot.row].push_back(slot.cell->Clone());
}

void LGUILayoutTable::Reset()
{
    m_rows.clear();
    m_rowOpen = false;
    m_measured = false;
}

void LGUILayoutTable::BeginRow()
{
    if (m_rowOpen)
        EndRow();
    m_rows.emplace_back();
    m_rowOpen = true;
    m_measured = false;
}

void LGUILayoutTable::EndRow()
{
    m_rowOpen = false;
}

LGUILayoutCell& LGUILayoutTable::AddCell(std::unique_ptr<LGUILayoutCell> cell)
{
    if (!m_rowOpen)
        BeginRow();
    if (!cell)
        cell = std::make_unique<LGUILayoutCell>();
    cell->standalone = false;
    m_measured = false;
    return *m_rows.back().emplace_back(std::move(cell));
}

LGUILayoutTableColumnAttributes& LGUILayoutTable::GetColumn(int column)
{
    m_columns.resize(std::max<size_t>(m_columns.size(), column + 1));
    return m_columns[column];
}

bool LGUILayoutTable::IsColumnVisible(int column) const
{
    return column >= std::ssize(m_columns) || m_columns[column].visible;
}

std::vector<LGUILayoutTable::Slot> LGUILayoutTable::GetSlots() const
{
    std::vector<Slot> slots;
    for (int row = 0; row < std::ssize(m_rows); ++row) {
        int column = 0;
        for (const auto& cell : m_rows[row]) {
            slots.push_back({cell.get(), row, column});
            column += cell->columnSpan;
        }
    }
    return slots;
}

std::vector<LGUILayoutTable::Slot> LGUILayoutTable::GetShownSlots() const
{
    std::vector<Slot> slots = GetSlots();
    std::erase_if(slots, [this](const Slot& slot) { return !slot.cell->visible || !IsColumnVisible(slot.column); });
    return slots;
}

void LGUILayoutTable::Measure(double atLevel)
{
    EndRow();
    m_collapsed = m_foldLevel && *m_foldLevel >= atLevel;
    for (const Slot& slot : GetSlots()) {
        if (slot.cell->visible)
            slot.cell->Measure(atLevel);
    }
    SizeGrid();
    level = UpdateLevels(atLevel);
    if (m_collapsed)
        MeasureStack();
    else
        MeasureGrid();
    m_measured = true;
}

void LGUILayoutTable::SizeGrid()
{
    int columns = 0;
    int rows = static_cast<int>(m_rows.size());
    for (const Slot& slot : GetSlots()) {
        columns = std::max(columns, slot.column + slot.cell->columnSpan);
        rows = std::max(rows, slot.row + slot.cell->rowSpan);
    }
    m_across.edges.assign(columns + 1, 0);
    m_down.edges.assign(rows + 1, 0);
}

// Turns columns on and off for this level, and returns the next lower one that changes anything.
double LGUILayoutTable::UpdateLevels(double atLevel)
{
    std::optional<double> next;
    const auto consider = [&](double candidate) {
        if (candidate < atLevel)
            next = std::max(next.value_or(candidate), candidate);
    };
    for (const Slot& slot : GetSlots())
        consider(slot.cell->level);
    if (m_foldLevel)
        consider(*m_foldLevel);
    for (LGUILayoutTableColumnAttributes& column : m_columns) {
        if (!column.level)
            continue;
        column.visible = atLevel >= *column.level;
        if (column.visible && *column.level > 0)
            consider(*column.level - kLevelStep);
    }
    return next.value_or(atLevel);
}

void LGUILayoutTable::MeasureStack()
{
    minWidth = minHeight = maxWidth = weightY = 0;
    weightX = kFullWeight;
    for (const Slot& slot : GetShownSlots()) {
        minWidth = std::max(minWidth, slot.cell->minWidth);
        maxWidth = std::max(maxWidth, slot.cell->PreferredWidth());
        minHeight += slot.cell->minHeight;
    }
}

void LGUILayoutTable::MeasureGrid()
{
    const std::vector<Slot> slots = GetShownSlots();
    std::vector<Track> columns(m_across.edges.size() - 1);
    std::vector<Track> rows(m_down.edges.size() - 1);
    for (const Slot& slot : slots) {
        columns[slot.column].Include(slot.cell->weightX, slot.cell->PreferredWidth());
        rows[slot.row].Include(slot.cell->weightY, slot.cell->PreferredHeight());
    }
    m_across.weightSums = SumWeights(columns);
    m_down.weightSums = SumWeights(rows);
    weightX = m_across.weightSums.back();
    weightY = m_down.weightSums.back();
    maxWidth = SumMaxima(columns);
    maxHeight = SumMaxima(rows);

    // Spanning cells come second, so that they only add what the others have not provided.
    for (const bool spanning : {false, true}) {
        for (const auto& [cell, row, column] : slots) {
            if ((cell->columnSpan > 1) == spanning)
                m_across.Require(column, cell->columnSpan, cell->minWidth);
            if ((cell->rowSpan > 1) == spanning)
                m_down.Require(row, cell->rowSpan, cell->minHeight);
        }
    }
    minWidth = m_across.edges.back();
    minHeight = m_down.edges.back();
}

void LGUILayoutTable::MeasureHeight(int width)
{
    if (!m_measured || m_collapsed)
        return;
    const std::vector<int> columns = m_across.Stretch(width);
    std::ranges::fill(m_down.edges, 0);
    for (const auto& [cell, row, column] : GetShownSlots()) {
        cell->MeasureHeight(columns[column + cell->columnSpan] - columns[column]);
        m_down.Require(row, cell->rowSpan, cell->minHeight);
    }
    minHeight = m_down.edges.back();
}

PixelSize LGUILayoutTable::MeasureSize()
{
    Measure();
    MeasureHeight(minWidth);
    return {minWidth, minHeight};
}

void LGUILayoutTable::Arrange(LWindowBase& window, const PixelRect& rect)
{
    if (standalone || !m_measured)
        MeasureToFit(rect.width, levelFollowsWidth ? GetInitialLevel(rect.width) : kFullDetail);
    if (m_collapsed)
        ArrangeStack(window, rect);
    else
        ArrangeGrid(window, rect);
    ApplyColumnVisibility(window);
}

void LGUILayoutTable::ArrangeStack(LWindowBase& window, const PixelRect& rect)
{
    int top = rect.y;
    for (const Slot& slot : GetShownSlots()) {
        PixelRect area{rect.x, top, rect.width, slot.cell->minHeight};
        Align(area.x, area.width, slot.cell->PreferredWidth(), slot.cell->alignX);
        slot.cell->Arrange(window, area);
        top += slot.cell->minHeight;
    }
}

void LGUILayoutTable::ArrangeGrid(LWindowBase& window, const PixelRect& rect)
{
    const std::vector<int> columns = m_across.Stretch(rect.width);
    const std::vector<int> rows = m_down.Stretch(rect.height);
    for (const auto& [cell, row, column] : GetSlots()) {
        if (!cell->visible)
            continue;
        PixelRect area{rect.x + columns[column], rect.y + rows[row],
                       columns[column + cell->columnSpan] - columns[column], rows[row + cell->rowSpan] - rows[row]};
        Align(area.x, area.width, cell->PreferredWidth(), cell->alignX);
        Align(area.y, area.height, cell->PreferredHeight(), cell->alignY);
        cell->Arrange(window, area);
    }
}

void LGUILayoutTable::ApplyColumnVisibility(LWindowBase& window)
{
    for (const auto& [cell, row, column] : GetSlots()) {
        if (cell->visible && column < std::ssize(m_columns) && (m_columns[column].level || m_columns[column].changed))
            cell->Show(window, m_columns[column].visible);
    }
    for (LGUILayoutTableColumnAttributes& column : m_columns)
        column.changed = false;
}

void LGUILayoutTable::Show(LWindowBase& window, bool show)
{
    for (const Slot& slot : GetSlots()) {
        if (slot.cell->visible)
            slot.cell->Show(window, show && IsColumnVisible(slot.column));
    }
}

bool LGUILayoutTable::IsVisible(const LWindowBase& window) const
{
    return std::ranges::any_of(GetSlots(), [&](const Slot& slot) { return slot.cell->IsVisible(window); });
}

LGUILayoutCell* LGUILayoutTable::FindCell(int id)
{
    for (const Slot& slot : GetSlots()) {
        if (LGUILayoutCell* found = slot.cell->FindCell(id))
            return found;
    }
    return nullptr;
}

void LGUILayoutTable::CollectCells(int id, std::vector<LGUILayoutCell*>& cells)
{
    for (const Slot& slot : GetSlots())
        slot.cell->CollectCells(id, cells);
}

void LGUILayoutTable::CollectControlIds(std::vector<int>& ids) const
{
    for (const Slot& slot : GetSlots())
        slot.cell->CollectControlIds(ids);
}

void LGUILayoutSubTable::BeginRow()
{
    if (!IsRowOpen())
        LGUILayoutTable::BeginRow();
}

LGUILayoutCell& LGUILayoutColumnTable::AddCell(std::unique_ptr<LGUILayoutCell> cell)
{
    LGUILayoutCell& added = LGUILayoutTable::AddCell(std::move(cell));
    EndRow();
    return added;
}

LGUILayoutAlternativeCell::LGUILayoutAlternativeCell(double threshold)
    : LGUILayoutCell(kTableAttributes), m_threshold(threshold)
{
    m_wide.standalone = m_narrow.standalone = false;
}

LGUILayoutAlternativeCell::LGUILayoutAlternativeCell(const LGUILayoutAlternativeCell& other)
    : LGUILayoutCell(other), m_threshold(other.m_threshold), m_wide(other.m_wide), m_narrow(other.m_narrow)
{}

void LGUILayoutAlternativeCell::Measure(double atLevel)
{
    const bool narrow = m_threshold >= atLevel;
    m_chosen = narrow ? &m_narrow : &m_wide;
    m_chosen->Measure(atLevel);

    const CellAttributes measured = m_chosen->visible ? static_cast<CellAttributes>(*m_chosen) : CellAttributes{};
    minWidth = measured.minWidth;
    minHeight = measured.minHeight;
    weightX = measured.weightX;
    weightY = measured.weightY;

    const bool stepsWithin = m_chosen->level < atLevel && m_chosen->level > m_threshold;
    level = narrow || stepsWithin ? m_chosen->level : m_threshold;
}

void LGUILayoutAlternativeCell::MeasureHeight(int width)
{
    if (!m_chosen->visible)
        return;
    m_chosen->MeasureHeight(width);
    minHeight = m_chosen->minHeight;
}

void LGUILayoutAlternativeCell::Arrange(LWindowBase& window, const PixelRect& rect)
{
    if (standalone)
        MeasureToFit(rect.width, GetInitialLevel(rect.width));
    if (m_chosen->visible)
        m_chosen->Arrange(window, rect);
}

void LGUILayoutAlternativeCell::CollectCells(int id, std::vector<LGUILayoutCell*>& cells)
{
    m_wide.CollectCells(id, cells);
    m_narrow.CollectCells(id, cells);
}

void LGUILayoutAlternativeCell::CollectControlIds(std::vector<int>& ids) const
{
    m_wide.CollectControlIds(ids);
    m_narrow.CollectControlIds(ids);
}

} // namespace tolvane
