/*
 * Column widths come from three sources: the minimum in characters, the width stored in the
 * settings, and the room left in the list. SetColumns() sets the starting widths, then Refit()
 * either stretches one column or shares the free room among the resizable ones. Both work from the
 * last list width given, which FitTo() keeps current. While they run, m_fitting keeps the resize
 * handler from correcting their widths.
 */
#include "gui/widgets/list_header.h"

#include "base/format.h"
#include "base/settings.h"

#include <QScopedValueRollback>

#include <algorithm>

namespace tolvane {
namespace {

// A stored width is that of the column's content, without the space between columns.
constexpr int kColumnGap = 12;
constexpr int kStoredDecimals = 16;
constexpr int kWidestColumn = 10'000;

std::string WidthSettingName(int column)
{
    return FormatString("ColumnWidth%d", column + 1);
}

} // namespace

LNativeListViewHeader::LNativeListViewHeader() : QHeaderView(Qt::Horizontal)
{
    setMinimumSectionSize(kColumnGap);
    connect(this, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        // Qt knows only one minimum for all columns.
        if (!m_fitting && width > 0 && column < std::ssize(m_columns) && width < m_columns[column].minimumWidth)
            resizeSection(column, m_columns[column].minimumWidth);
    });
}

void LNativeListViewHeader::SetColumns(const std::vector<LVColDynamicGlobal>& columns, std::string_view section,
                                       int listWidth)
{
    m_columns.clear();
    m_stretch.reset();
    for (const LVColDynamicGlobal& column : columns) {
        const int index = static_cast<int>(m_columns.size());
        const int minimum = CharsWide(column.minimumCharacters);
        // The entry must exist before resizeSection(), whose signal reads the minimum from it.
        m_columns.push_back({minimum, column.resizable});
        const int stored = section.empty() ? minimum : GetSettingInt(section, WidthSettingName(index), minimum);
        resizeSection(index, column.resizable ? minimum : std::min(stored, kWidestColumn) + kColumnGap);
    }
    m_listWidth = listWidth;
    Refit();
}

void LNativeListViewHeader::SaveWidths(std::string_view section) const
{
    LStringMap widths;
    for (int column = 0; column < count(); ++column) {
        // A hidden section has size 0 and would be stored as -12. A shown one 112 wide is stored
        // as 100 and gets the gap back when it is loaded.
        if (!isSectionHidden(column))
            widths[WidthSettingName(column)] = FormatDouble(sectionSize(column) - kColumnGap, kStoredDecimals);
    }
    SetSettings(section, widths);
}

void LNativeListViewHeader::StretchColumn(int count, int column, int minimumWidth, int listWidth)
{
    // A count of 0 or less takes in all columns; those past the count are left out of the sum in
    // ApplyStretch().
    const int considered = count > 0 ? std::min(count, this->count()) : this->count();
    if (column < 0 || column >= considered)
        return;
    m_stretch = {considered, column, minimumWidth};
    m_listWidth = listWidth;
    Refit();
}

void LNativeListViewHeader::FitTo(int listWidth)
{
    // An unchanged width does nothing, so columns the user has dragged keep their widths.
    if (std::exchange(m_listWidth, listWidth) != listWidth)
        Refit();
}

void LNativeListViewHeader::Refit()
{
    const QScopedValueRollback fitting(m_fitting, true);
    if (m_stretch)
        ApplyStretch(m_listWidth);
    else
        ShareFreeWidth(m_listWidth);
}

void LNativeListViewHeader::ApplyStretch(int listWidth)
{
    int free = listWidth;
    for (int column = 0; column < m_stretch->count; ++column)
        free -= column == m_stretch->column ? 0 : sectionSize(column);
    resizeSection(m_stretch->column, std::max(free, m_stretch->minimumWidth));
}

void LNativeListViewHeader::ShareFreeWidth(int listWidth)
{
    std::vector<int> sharing;
    for (int column = 0; column < std::ssize(m_columns); ++column) {
        if (m_columns[column].resizable && !isSectionHidden(column))
            sharing.push_back(column);
    }
    // Those with the least to give go first, so that the others can make up for them.
    const auto spare = [this](int column) { return sectionSize(column) - m_columns[column].minimumWidth; };
    std::stable_sort(sharing.begin(), sharing.end(), [&](int a, int b) { return spare(a) < spare(b); });
    int remaining = static_cast<int>(sharing.size());
    // The total is read again at each step, so the last column takes up what rounding and minimums
    // left. Two columns of 100 with minimums 90 and 40 in a list of 140: the first should give 30
    // but can give only 10, and the second then gives 50, which makes 90 + 50.
    for (const int column : sharing)
        resizeSection(column, sectionSize(column) + std::max((listWidth - length()) / remaining--, -spare(column)));
}

} // namespace tolvane
