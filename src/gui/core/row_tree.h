// The rows of a list or tree view. Everything that a view shows of a row is kept here and nowhere else.
#pragma once

#include "gui/core/item_data.h"
#include "gui/paint/color.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tolvane {

// Never 0 and never used twice in a process, so one that outlives its row finds nothing.
using RowId = uint64_t;

struct RowContent {
    std::vector<std::string> texts; // by column; may be shorter than the number of columns
    LItemData data = 0;
    int imageIndex = -1;
    bool checked = false;
    bool showsCheckBox = true;   // in a view that has them
    int selectedImageIndex = -1; // shown in place of the other while the row is selected
    std::optional<LGuiColor> textColor;
    std::optional<LGuiColor> backgroundColor;

    std::string_view Text(int column) const;
    void SetText(int column, std::string_view text);
};

class Row {
public:
    RowContent content;

    RowId Id() const { return m_id; }
    Row* Parent() const { return m_parent; }
    int ChildCount() const { return static_cast<int>(m_children.size()); }
    Row* Child(int position) const; // null when there is none
    Row* NextSibling() const { return m_parent->Child(Position() + 1); }
    int Position() const; // among its siblings
    bool IsExpanded() const { return m_expanded; }
    bool Contains(const Row& other) const; // is `other` or one of its ancestors

private:
    friend class RowTree;

    RowId m_id = 0;
    Row* m_parent = nullptr;
    std::vector<std::unique_ptr<Row>> m_children;
    bool m_expanded = false;
    // Where the row was when last looked for. Checked before use, so changes need not renumber anything.
    mutable size_t m_positionHint = 0;
    mutable size_t m_shownHint = 0;
};

class RowTree {
public:
    using Order = std::function<bool(const RowContent&, const RowContent&)>;

    RowTree() = default;
    RowTree(const RowTree&) = delete;
    RowTree& operator=(const RowTree&) = delete;

    // The invisible parent of the top-level rows.
    Row& Root() const { return *m_root; }
    Row* Find(RowId id) const;
    int Count() const { return static_cast<int>(m_rowsById.size()); }

    Row& Insert(Row& parent, int position, RowContent content);
    void Remove(Row& row);
    void Clear();
    void SetExpanded(Row& row, bool expanded);
    void SortTopLevel(const Order& less); // stable

    // Shown rows are those without a collapsed ancestor, numbered from the top.
    int ShownIndex(const Row& row) const; // -1 when it is not shown
    Row* ShownRow(int index) const;

private:
    const std::vector<Row*>& ShownRows() const;
    void ListShownChildren(const Row& parent) const;
    void Forget(const Row& row);

    const std::unique_ptr<Row> m_root = std::make_unique<Row>();
    std::unordered_map<RowId, Row*> m_rowsById;
    mutable std::vector<Row*> m_shownRows; // emptied by every change, filled on demand
};

} // namespace tolvane
