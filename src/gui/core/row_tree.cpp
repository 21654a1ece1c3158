/*
 * Keeps the rows of a tree as nested child vectors, with a map for lookup by id and a flat list of
 * the shown rows. Every change to the structure, expansion or order empties the flat list, and
 * ShownRows refills it at the next question. Positions are stored in the rows only as hints, which
 * Position and ShownIndex compare with the vectors before they use them.
 */
#include "gui/core/row_tree.h"

#include <algorithm>

namespace tolvane {

std::string_view RowContent::Text(int column) const
{
    return column >= 0 && column < std::ssize(texts) ? std::string_view(texts[column]) : std::string_view();
}

void RowContent::SetText(int column, std::string_view text)
{
    // Columns skipped over become empty: setting column 3 of a row with one text adds 1 and 2 as
    // well. The column must not be negative.
    if (column >= std::ssize(texts))
        texts.resize(column + 1);
    texts[column] = text;
}

Row* Row::Child(int position) const
{
    return position >= 0 && position < ChildCount() ? m_children[position].get() : nullptr;
}

// A stale hint renumbers all siblings in one pass, so asking them next is cheap. The root has no
// parent and must not be asked.
int Row::Position() const
{
    const auto& siblings = m_parent->m_children;
    if (m_positionHint >= siblings.size() || siblings[m_positionHint].get() != this) {
        for (size_t position = 0; position < siblings.size(); ++position)
            siblings[position]->m_positionHint = position;
    }
    return static_cast<int>(m_positionHint);
}

bool Row::Contains(const Row& other) const
{
    const Row* row = &other;
    while (row && row != this)
        row = row->m_parent;
    return row == this;
}

Row* RowTree::Find(RowId id) const
{
    const auto found = m_rowsById.find(id);
    return found == m_rowsById.end() ? nullptr : found->second;
}

Row& RowTree::Insert(Row& parent, int position, RowContent content)
{
    // Shared by all trees; the first id is 1.
    static RowId lastId = 0;

    Row& row = **parent.m_children.insert(parent.m_children.begin() + position, std::make_unique<Row>());
    row.content = std::move(content);
    row.m_id = ++lastId;
    row.m_parent = &parent;
    row.m_positionHint = position;
    m_rowsById.emplace(row.m_id, &row);
    m_shownRows.clear();
    return row;
}

void RowTree::Remove(Row& row)
{
    // Must precede the erase, which destroys the row and everything under it that Forget walks
    // through.
    Forget(row);
    auto& siblings = row.m_parent->m_children;
    const int position = row.Position();
    if (Row* next = row.NextSibling())
        next->m_positionHint = position; // runs of rows are usually removed from the top down
    siblings.erase(siblings.begin() + position);
    m_shownRows.clear();
}

void RowTree::Clear()
{
    m_root->m_children.clear();
    m_rowsById.clear();
    m_shownRows.clear();
}

void RowTree::SetExpanded(Row& row, bool expanded)
{
    row.m_expanded = expanded;
    m_shownRows.clear();
}

void RowTree::SortTopLevel(const Order& less)
{
    std::stable_sort(m_root->m_children.begin(), m_root->m_children.end(),
                     [&](const auto& first, const auto& second) { return less(first->content, second->content); });
    m_shownRows.clear();
}

int RowTree::ShownIndex(const Row& row) const
{
    const std::vector<Row*>& shown = ShownRows();
    // Listed rows have valid hints from ShownRows; a row outside the list keeps an old one, which
    // the pointer comparison rejects.
    return row.m_shownHint < shown.size() && shown[row.m_shownHint] == &row ? static_cast<int>(row.m_shownHint) : -1;
}

Row* RowTree::ShownRow(int index) const
{
    const std::vector<Row*>& shown = ShownRows();
    return index >= 0 && index < std::ssize(shown) ? shown[index] : nullptr;
}

const std::vector<Row*>& RowTree::ShownRows() const
{
    if (m_shownRows.empty())
        ListShownChildren(*m_root);
    return m_shownRows;
}

void RowTree::ListShownChildren(const Row& parent) const
{
    for (const auto& child : parent.m_children) {
        child->m_shownHint = m_shownRows.size();
        m_shownRows.push_back(child.get());
        if (child->m_expanded)
            ListShownChildren(*child);
    }
}

void RowTree::Forget(const Row& row)
{
    m_rowsById.erase(row.m_id);
    for (const auto& child : row.m_children)
        Forget(*child);
}

} // namespace tolvane
