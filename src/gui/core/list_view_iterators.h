// Walks over the rows of a list view that survive deletions along the way:
//     for (LVIterator row(window, id); row.IsValid(); row.Next())
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tolvane {

class LNativeListView;
class LWindowBase;

// Every row, from the first.
class LVIterator {
public:
    LVIterator(const LWindowBase& window, int listId);

    bool IsValid() const;
    void Next() { ++m_index; }
    int GetIndex() const { return IsValid() ? m_index : -1; }

private:
    std::weak_ptr<LNativeListView> m_list;
    int m_index = 0;
};

// The rows that were selected when it was made, wherever they move.
class LListViewSelectionIterator {
public:
    LListViewSelectionIterator(const LWindowBase& window, int listId);

    bool IsValid() const { return m_position < m_rowIds.size(); }
    void Next() { ++m_position; }
    // -1 for a row that has been deleted since.
    int GetRow() const;

private:
    std::weak_ptr<LNativeListView> m_list;
    std::vector<uint64_t> m_rowIds;
    size_t m_position = 0;
};

} // namespace tolvane
