// The two owner-drawn lists of the suite launcher. They only report what the user asks for.
#pragma once

#include "gui/paint/gui_image.h"
#include "gui/paint/scroll_paint_control.h"
#include "services/suite/suite_lists.h"

namespace tolvane {

class SuiteListener {
public:
    virtual ~SuiteListener() = default;

    // The items are copies, as the lists may change while a call runs.
    virtual void StartSuiteProgram(SuiteItem item) = 0;
    virtual void ShowContextMenu(SuiteItem item) = 0;
    virtual void OpenSuiteProgramPage(const SuiteProgramRow& program) = 0;
};

// A tile for each program: its title and description, which lead to its web page, and a button that runs it.
class SuiteProgramList : public LScrollPaintControl {
public:
    struct Tile {
        SuiteItem item;
        bool installed = false;
        bool launchable = false;
        LRectangle area; // both as last laid out, in the visible part
        LRectangle button;
    };

    explicit SuiteProgramList(SuiteListener& listener) : m_listener(listener) {}

    void SetItems(const std::vector<SuiteItem>& items);
    const std::vector<Tile>& GetTiles() const { return m_tiles; }

    // Looks again at which programs are installed.
    void Refresh();

    AreaToolTip GetToolTipAt(int x, int y) const override;

protected:
    LSize PaintContents(LPaintContext& context) override;
    void OnMouseMove(int x, int y) override;
    void OnMouseLeave() override { OnMouseMove(-1, -1); }
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonDown(int x, int y) override;

private:
    // What a click would act on: nothing, where it would lead nowhere.
    struct Spot {
        const Tile* tile = nullptr;
        bool onButton = false;

        bool operator==(const Spot&) const = default;
    };

    Spot HitTest(int x, int y) const;
    void PaintTile(LPaintContext& context, Tile& tile, int top);
    void PaintButton(LPaintContext& context, const Tile& tile) const;

    SuiteListener& m_listener;
    std::vector<Tile> m_tiles;
    Spot m_hovered;
    const Tile* m_pressed = nullptr;
};

// "Featured Tasks": a line for each, which runs its program.
class SuiteFeaturedTasks : public LPaintControl {
public:
    explicit SuiteFeaturedTasks(SuiteListener& listener) : m_listener(listener) {}

    void SetItems(std::vector<SuiteItem> items);
    LRectangle GetLineRect(size_t line) const;

    void Paint(LPaintContext& context) override;
    AreaToolTip GetToolTipAt(int x, int y) const override;

protected:
    void OnMouseMove(int x, int y) override;
    void OnMouseLeave() override { OnMouseMove(-1, -1); }
    void OnLButtonDown(int x, int y) override;
    void OnRButtonDown(int x, int y) override;

private:
    std::optional<size_t> HitTest(int x, int y) const;

    SuiteListener& m_listener;
    std::vector<SuiteItem> m_items;
    std::optional<size_t> m_hovered;
    LGuiImage m_bullet{ImageId::Bullet};
};

} // namespace tolvane
