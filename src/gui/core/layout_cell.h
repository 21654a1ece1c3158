// The cells of a layout table: requests for a rectangle, which may stand for a control.
#pragma once

#include "gui/core/view.h"

#include <climits>
#include <memory>
#include <vector>

namespace tolvane {

class LWindowBase;

enum class CellAlign { Start = 0, Center = 1, End = 2 };

constexpr int kUnbounded = INT_MAX;

// A layout adapts to a narrow window by lowering its level of detail, step by step, until it fits.
constexpr double kFullDetail = 2.0;
constexpr double kLeastDetail = 0.3;

// The level at which a layout of this width starts.
double GetInitialLevel(int width);

struct CellAttributes {
    int minWidth = 0;
    int minHeight = 0;
    int weightX = 0; // the share of surplus space; with 0 the cell keeps its minimum
    int weightY = 0;
    CellAlign alignX = CellAlign::Start; // inside a larger area
    CellAlign alignY = CellAlign::Start;
    int columnSpan = 1;
    int rowSpan = 1;
    int maxWidth = kUnbounded;
    int maxHeight = kUnbounded;

    int PreferredWidth() const { return weightX != 0 ? maxWidth : minWidth; }
    int PreferredHeight() const { return weightY != 0 ? maxHeight : minHeight; }
};

constexpr int kFullWeight = 100;

// As it stands, empty space.
class LGUILayoutCell : public CellAttributes {
public:
    explicit LGUILayoutCell(const CellAttributes& attributes = {}) : CellAttributes(attributes) {}
    LGUILayoutCell(const LGUILayoutCell&) = default;
    LGUILayoutCell& operator=(const LGUILayoutCell&) = delete;
    virtual ~LGUILayoutCell() = default;

    // A cell of the same kind, with copies of all the cells in it.
    virtual std::unique_ptr<LGUILayoutCell> Clone() const { return std::make_unique<LGUILayoutCell>(*this); }

    // Works out the attributes for a level of detail, and sets `level` to the next lower one that changes anything.
    virtual void Measure(double /*atLevel*/ = kFullDetail) {}

    // After Measure: works out the minimum height at this width.
    virtual void MeasureHeight(int /*width*/) {}

    virtual void Arrange(LWindowBase&, const PixelRect&) {}
    virtual void Show(LWindowBase&, bool /*show*/) {}
    virtual bool IsVisible(const LWindowBase&) const { return false; }

    virtual LGUILayoutCell* FindCell(int /*id*/) { return nullptr; }

    // Unlike FindCell, these look into both sides of an alternative.
    virtual void CollectCells(int /*id*/, std::vector<LGUILayoutCell*>&) {}
    virtual void CollectControlIds(std::vector<int>&) const {}

    double level = kFullDetail;
    bool visible = true;    // if not, the cell takes no space and is left alone
    bool standalone = true; // not in a table: it measures itself when it is arranged

protected:
    // Measures at ever lower levels until the cell fits the width.
    void MeasureToFit(int width, double initialLevel);
};

class LGUILayoutControlCell : public LGUILayoutCell {
public:
    explicit LGUILayoutControlCell(int id, const CellAttributes& attributes = {}) : LGUILayoutCell(attributes), m_id(id)
    {}

    std::unique_ptr<LGUILayoutCell> Clone() const override { return std::make_unique<LGUILayoutControlCell>(*this); }
    int GetControlId() const { return m_id; }

    void Arrange(LWindowBase& window, const PixelRect& rect) override;
    void Show(LWindowBase& window, bool show) override;
    bool IsVisible(const LWindowBase& window) const override;
    LGUILayoutCell* FindCell(int id) override { return id == m_id ? this : nullptr; }
    void CollectCells(int id, std::vector<LGUILayoutCell*>& cells) override;
    void CollectControlIds(std::vector<int>& ids) const override { ids.push_back(m_id); }

private:
    int m_id;
};

// A control of two parts, with the ids `id` and `id + 1`.
class LGUILayoutControlPairCell : public LGUILayoutControlCell {
public:
    using LGUILayoutControlCell::LGUILayoutControlCell;
    std::unique_ptr<LGUILayoutCell> Clone() const override
    {
        return std::make_unique<LGUILayoutControlPairCell>(*this);
    }

    void Arrange(LWindowBase& window, const PixelRect& rect) override;
    void Show(LWindowBase& window, bool show) override;
    bool IsVisible(const LWindowBase& window) const override;
};

// An input that is one line high, whatever its area.
class LGUILayoutFieldCell : public LGUILayoutControlCell {
public:
    using LGUILayoutControlCell::LGUILayoutControlCell;
    std::unique_ptr<LGUILayoutCell> Clone() const override { return std::make_unique<LGUILayoutFieldCell>(*this); }

    void Arrange(LWindowBase& window, const PixelRect& rect) override;
};

} // namespace tolvane
