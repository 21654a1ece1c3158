// The layout engine: a tree of tables whose rows hold cells.
//
//     LGUILayoutTable& body = GetLayout().BuildDialogFrame();
//     body.AddControlPairRow(kLabel, {.minWidth = 80}, kName, {.minHeight = kLineHeight, .weightX = 100}, 0.3);
//     body.AddSpacerRow();
//     body.AddControlRow(kList, {.minHeight = 100, .weightX = 100, .weightY = 100});
//
// A row or column stretches by the smallest weight among its cells, so one rigid cell makes it rigid.
#pragma once

#include "gui/core/layout_cell.h"

#include <memory>
#include <optional>

namespace tolvane {

class LGUILayoutCollapsibleRow;
class LGUILayoutControlTable;
class LGUILayoutSubTable;

struct LGUILayoutTableColumnAttributes {
    bool visible = true;
    std::optional<double> level; // the column is visible from this level of detail on
    bool changed = false;        // the next Arrange shows or hides the column's controls
};

struct CellGaps {
    bool horizontal = true;
    bool vertical = true; // matters once a row has folded
};

struct StandardButtons {
    bool ok = true;
    bool cancel = true;
    bool help = true;
    int customId = 0; // a further button left of Cancel
    int okWidth = -1; // negative: the standard width
    int cancelWidth = -1;
    int customWidth = -1;
};

class LGUILayoutTable : public LGUILayoutCell {
public:
    LGUILayoutTable();
    LGUILayoutTable(const LGUILayoutTable& other); // not yet measured
    std::unique_ptr<LGUILayoutCell> Clone() const override { return std::make_unique<LGUILayoutTable>(*this); }

    // Filling. The table owns its cells, and references to them hold until Reset.

    virtual void Reset();
    virtual void BeginRow();
    virtual void EndRow();
    virtual void Finish() { EndRow(); }
    bool HasRows() const { return !m_rows.empty(); }

    // Appends to the open row, or begins one.
    virtual LGUILayoutCell& AddCell(std::unique_ptr<LGUILayoutCell> cell);

    template <typename Cell, typename... Arguments>
    Cell& Add(Arguments&&... arguments)
    {
        return static_cast<Cell&>(AddCell(std::make_unique<Cell>(std::forward<Arguments>(arguments)...)));
    }

    LGUILayoutTableColumnAttributes& GetColumn(int column);

    // Builders that append to the open row (layout_builders.cpp).

    LGUILayoutCell& AddSpace(const CellAttributes& attributes = {});
    LGUILayoutControlCell& AddControl(int id, const CellAttributes& attributes);
    void AddFixedWidthCell(int width, int cellWeightY = 0);
    void AddCellsRow(std::vector<std::unique_ptr<LGUILayoutCell>> cells, CellGaps gaps = {});
    void AddControlPair(int labelId, const CellAttributes& label, int fieldId, const CellAttributes& field,
                        CellGaps gaps = {});
    void AddTwoControls(int firstId, const CellAttributes& first, int secondId, const CellAttributes& second,
                        CellGaps gaps = {});

    // Builders that add a whole row.

    LGUILayoutCell& AddSpacerRow();
    LGUILayoutCell& AddSpacerRow(int height, int cellWeightY = 0);
    LGUILayoutControlCell& AddControlRow(int id, const CellAttributes& attributes);
    LGUILayoutCollapsibleRow& AddControlPairRow(int labelId, const CellAttributes& label, int fieldId,
                                                const CellAttributes& field, double foldLevel, CellGaps gaps = {});
    LGUILayoutSubTable& AddSubTable();
    LGUILayoutControlTable& AddControlTable(int id); // call Finish on it when it is full
    void AddStandardButtonRow(const StandardButtons& buttons = {});

    // Builders that replace the table's contents by margins around an inner table, and return that.

    LGUILayoutTable& AddBorderedCell(int left, int top, int right, int bottom);
    LGUILayoutTable& BuildDialogFrame();

    // Measuring and arranging.

    void Measure(double atLevel = kFullDetail) override;
    void MeasureHeight(int width) override;
    void Arrange(LWindowBase& window, const PixelRect& rect) override;

    // The least size at full detail.
    PixelSize MeasureSize();

    void Show(LWindowBase& window, bool show) override;
    bool IsVisible(const LWindowBase& window) const override;
    LGUILayoutCell* FindCell(int id) override;
    void CollectCells(int id, std::vector<LGUILayoutCell*>& cells) override;
    void CollectControlIds(std::vector<int>& ids) const override;

    // If not, a standalone table starts at full detail whatever its width.
    bool levelFollowsWidth = true;

protected:
    bool IsRowOpen() const { return m_rowOpen; }

    std::optional<double> m_foldLevel; // at and below it, the cells are stacked

private:
    // A cell with its place in the grid.
    struct Slot {
        LGUILayoutCell* cell;
        int row;
        int column;
    };

    // The edges of the columns, or of the rows: one more than there are of them.
    struct Axis {
        std::vector<int> edges;      // at the minimum size
        std::vector<int> weightSums; // of all before each edge

        void Require(int first, int span, int size);
        std::vector<int> Stretch(int size) const;
    };

    template <typename Cell, typename... Arguments>
    Cell& AddRowOf(Arguments&&... arguments);

    std::vector<Slot> GetSlots() const;
    std::vector<Slot> GetShownSlots() const;
    bool IsColumnVisible(int column) const;
    void SizeGrid();
    double UpdateLevels(double atLevel);
    void MeasureStack();
    void MeasureGrid();
    void ArrangeStack(LWindowBase& window, const PixelRect& rect);
    void ArrangeGrid(LWindowBase& window, const PixelRect& rect);
    void ApplyColumnVisibility(LWindowBase& window);

    std::vector<std::vector<std::unique_ptr<LGUILayoutCell>>> m_rows;
    std::vector<LGUILayoutTableColumnAttributes> m_columns;
    Axis m_across;
    Axis m_down;
    bool m_rowOpen = false;
    bool m_measured = false;
    bool m_collapsed = false;
};

// Keeps all its cells in one row.
class LGUILayoutSubTable : public LGUILayoutTable {
public:
    std::unique_ptr<LGUILayoutCell> Clone() const override { return std::make_unique<LGUILayoutSubTable>(*this); }
    void BeginRow() override;
    void EndRow() override {}
};

// One row that becomes a stack at and below a level of detail.
class LGUILayoutCollapsibleRow : public LGUILayoutSubTable {
public:
    explicit LGUILayoutCollapsibleRow(double foldLevel) { m_foldLevel = foldLevel; }
    std::unique_ptr<LGUILayoutCell> Clone() const override { return std::make_unique<LGUILayoutCollapsibleRow>(*this); }
};

// Gives each cell a row of its own.
class LGUILayoutColumnTable : public LGUILayoutTable {
public:
    std::unique_ptr<LGUILayoutCell> Clone() const override { return std::make_unique<LGUILayoutColumnTable>(*this); }
    LGUILayoutCell& AddCell(std::unique_ptr<LGUILayoutCell> cell) override;
};

// Rows inside the frame of a control, such as a group box, with room for its caption.
class LGUILayoutControlTable : public LGUILayoutTable {
public:
    explicit LGUILayoutControlTable(int id);
    std::unique_ptr<LGUILayoutCell> Clone() const override { return std::make_unique<LGUILayoutControlTable>(*this); }

    void Reset() override;
    void BeginRow() override;
    void EndRow() override;
    void Finish() override;
    void Arrange(LWindowBase& window, const PixelRect& rect) override;
    void Show(LWindowBase& window, bool show) override;
    void CollectControlIds(std::vector<int>& ids) const override;

private:
    void AddMarginRow(int height);

    int m_id;
};

// Two arrangements of the same controls: the narrow one serves at and below the threshold.
class LGUILayoutAlternativeCell : public LGUILayoutCell {
public:
    explicit LGUILayoutAlternativeCell(double threshold);
    LGUILayoutAlternativeCell(const LGUILayoutAlternativeCell& other);
    std::unique_ptr<LGUILayoutCell> Clone() const override
    {
        return std::make_unique<LGUILayoutAlternativeCell>(*this);
    }

    LGUILayoutTable& Wide() { return m_wide; }
    LGUILayoutTable& Narrow() { return m_narrow; }

    void Measure(double atLevel = kFullDetail) override;
    void MeasureHeight(int width) override;
    void Arrange(LWindowBase& window, const PixelRect& rect) override;
    void Show(LWindowBase& window, bool show) override { m_chosen->Show(window, show); }
    bool IsVisible(const LWindowBase& window) const override { return m_chosen->IsVisible(window); }
    LGUILayoutCell* FindCell(int id) override { return m_chosen->FindCell(id); }
    void CollectCells(int id, std::vector<LGUILayoutCell*>& cells) override;
    void CollectControlIds(std::vector<int>& ids) const override;

private:
    double m_threshold;
    LGUILayoutTable m_wide;
    LGUILayoutTable m_narrow;
    LGUILayoutTable* m_chosen = &m_wide;
};

} // namespace tolvane
