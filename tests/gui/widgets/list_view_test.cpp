/*
 * Drives a list view through clicks, drags, keys and direct calls and compares the rows, the
 * selection and the reports that come back. Two records are kept apart: the window notes commands,
 * and the fixture, which serves as the list's drag, edit and column handler, notes callbacks as
 * short texts. Both are emptied when read. Each test calls Fill first and then connects the
 * handlers it needs.
 */
#include "control_fixture.h"

#include "base/format.h"
#include "base/settings.h"
#include "gui/widgets/list_view.h"
#include "gui/widgets/native_control.h"
#include "tests/gui/support/pixels.h"

namespace tolvane {
namespace {

constexpr int kList = 1;
constexpr int kSelectionChanged = 7;

class ListView : public ControlTest,
                 public LListViewDragHandler,
                 public LListViewLabelEditHandler,
                 public LListViewExtColumnHandler {
protected:
    // Gives four rows: "track 10", "Track 9", "b" and "A" at 0 to 3. The fourth text of each has
    // no column to go to. The list is 402 pixels wide, of which the columns share 400.
    void Fill(const LListFlags& flags = {})
    {
        window.AddListView(kList, flags, 10, 10, 402, 200);
        window.SetListViewColumns(kList, {{"Name", 10, LTextAlignment::Left, true}, {"Artist", 10}, {"Time", 6}});
        for (const char* name : {"track 10", "Track 9", "b", "A"})
            window.AddListRowTexts(kList, {name, "Anon", "1:00", "one too many"});
        window.SetListSelectionCommand(kList, kSelectionChanged);
    }

    PixelPoint Cell(int row, int column = 0) const { return Middle(window.GetListCellRect(kList, row, column)); }
    int ColumnWidth(int column) const { return window.GetListCellRect(kList, 0, column).width; }
    Texts TakeEvents() { return std::exchange(m_events, {}); }

    Texts Names() const
    {
        Texts names;
        for (LVIterator row(window, kList); row.IsValid(); row.Next())
            names.push_back(window.GetListItemText(kList, row.GetIndex()));
        return names;
    }

    void OnDragStart(int) override { m_events.push_back("start"); }
    void OnDropRow(int, int row) override { m_events.push_back(FormatString("drop %d", row)); }
    void OnDragEnd(int, int, int) override { m_events.push_back("end"); }
    bool OnBeginLabelEdit(int) override { return mayEdit; }
    void OnEndLabelEdit(int, const std::string& text) override
    {
        // The callback gets no row, so the selected one is noted; this also shows whether the
        // selection had moved before the edit was committed.
        m_events.push_back(FormatString("row %d: %s", window.GetListSelectedRow(kList), text));
    }
    void OnCellEditEnd(int, int row, int column, const std::string& text) override
    {
        m_events.push_back(FormatString("cell %d,%d: %s", row, column, text));
    }
    void OnCellClick(int row, int column) override { m_events.push_back(FormatString("click %d,%d", row, column)); }
    std::vector<std::string> FillDropDown(int, int row, int column) override
    {
        return {"first", FormatString("for %d,%d", row, column)};
    }
    void OnDropDownSelect(int, int, int, int entry, const std::string& title) override
    {
        m_events.push_back(FormatString("entry %d: %s", entry, title));
    }

    bool mayEdit = true;

private:
    Texts m_events;
};

TEST_F(ListView, TheSelectionFollowsItsRowsAndIsReportedOnlyWhenItChanges)
{
    Fill();
    user.Click(kList, Cell(1));
    user.Click(kList, Cell(3), kKeyCommand);
    EXPECT_EQ(window.TakeCommands(), (Commands{kSelectionChanged, kSelectionChanged}));

    LListViewSelectionIterator selected(window, kList);
    // The insertion shifts the selected rows from 1 and 3 to 2 and 4, and deleting the unselected
    // row 3 makes them 2 and 3. The iterator stays with its row, now 2.
    EXPECT_EQ(window.InsertListRow(kList, 0, "new"), 0);
    window.DeleteListRow(kList, 3);
    EXPECT_EQ(window.TakeCommands(), Commands{});
    EXPECT_EQ(window.GetListSelectedCount(kList), 2);
    EXPECT_EQ(selected.GetRow(), 2);

    // Removing a selected row does change the selection and is reported. The iterator then stands
    // on no row, yet Next still finds the remaining one.
    window.DeleteListRow(kList, 2);
    EXPECT_EQ(window.TakeCommands(), Commands{kSelectionChanged});
    EXPECT_EQ(selected.GetRow(), -1);
    selected.Next();
    EXPECT_EQ(window.GetListItemText(kList, selected.GetRow()), "A");

    window.DeselectAllListRows(kList);
    window.AddListRow(kList, "later");
    EXPECT_EQ(window.TakeCommands(), Commands{kSelectionChanged});
    EXPECT_EQ(window.GetListSelectedRow(kList), -1);
}

TEST_F(ListView, DeletingSelectsNoNeighbourAndIteratorsStayInStep)
{
    Fill({.singleSelection = true});
    window.SelectListRow(kList, 1);
    for (LVIterator row(window, kList); row.IsValid();) {
        // The deletion leaves the iterator on the following row, so Next belongs in the other
        // branch alone; calling it here too would skip "Track 9".
        if (window.GetListItemText(kList, row.GetIndex()).size() > 1)
            window.DeleteListRowAtIterator(kList, row);
        else
            row.Next();
    }
    EXPECT_EQ(Names(), (Texts{"b", "A"}));
    EXPECT_EQ(window.GetListSelectedRow(kList), -1);
}

TEST_F(ListView, ARequiredSelectionCannotBeClickedAway)
{
    Fill({.selectionRequired = true});
    user.Click(kList, Cell(1));
    user.Click(kList, Cell(1), kKeyCommand);
    user.Click(kList, {50, 180});
    EXPECT_EQ(window.GetListSelectedRow(kList), 1);
}

TEST_F(ListView, AHeaderClickSortsNaturallyAndKeepsTheSelection)
{
    Fill({.sortableHeader = true});
    window.SelectListRow(kList, 0);
    window.TakeCommands();
    user.Click(kList, {50, 10});
    // Digits compare as numbers and case is ignored, so 9 comes before 10. The selected "track 10"
    // goes from row 0 to 3, which is not reported, as the same row stays selected.
    EXPECT_EQ(Names(), (Texts{"A", "b", "Track 9", "track 10"}));
    EXPECT_EQ(window.GetListSelectedRow(kList), 3);
    user.Click(kList, {50, 10});
    EXPECT_EQ(Names(), (Texts{"track 10", "Track 9", "b", "A"}));
    EXPECT_EQ(window.TakeCommands(), Commands{});
}

TEST_F(ListView, FindsRowsByTextOrData)
{
    Fill();
    window.SetListItemData(kList, 2, 42);
    // An exact search minds case and so misses "Track 9"; the next one ignores it and, starting at
    // row 1, passes over "track 10" at 0.
    EXPECT_EQ(window.FindListRowWithText(kList, "track 9"), -1);
    EXPECT_EQ(window.FindListRowWithText(kList, "track", {.startRow = 1, .byPrefix = true, .ignoreCase = true}), 1);
    EXPECT_EQ(window.FindListRowWithText(kList, "1:00", {.columns = {1, 2}}), 0);
    EXPECT_EQ(window.FindListRowWithData(kList, 42), 2);
    EXPECT_EQ(window.FindListRowWithData(kList, 42, 3), -1);
}

TEST_F(ListView, ColumnsFillTheWidthAndCanBeStored)
{
    Fill();
    // Name takes what the other columns leave: 400 - 92 - 60 = 248, and 348 after the list grows
    // by 100 pixels.
    EXPECT_EQ(ColumnWidth(0), 400 - 92 - 60);
    window.SetControlWidth(kList, 502);
    EXPECT_EQ(ColumnWidth(0), 500 - 92 - 60);
    window.ResizeListViewColumns(kList, 2, 1, 30);
    EXPECT_EQ(ColumnWidth(1), 92 + 60);

    window.SaveListColumnWidths(kList, "Tracks");
    // The setting counts columns from one and holds 12 pixels less than the cell measures: 140 for
    // a width of 152, which is read back below.
    EXPECT_EQ(GetSetting("Tracks", "ColumnWidth2"), "140.0000000000000000");
    window.SetListViewColumns(kList, {{"Name", 10}, {"Artist", 10}}, "Tracks");
    window.AddListRow(kList, "a");
    EXPECT_EQ(ColumnWidth(1), 152);
}

TEST_F(ListView, OnlyACompletedDragDrops)
{
    Fill();
    Attach(window, kList);
    user.Drag(kList, Cell(0), Cell(2));
    EXPECT_EQ(window.GetListSelectedRow(kList), 0);
    EXPECT_EQ(window.GetListSelectedCount(kList), 1);
    // A drop under the last row gives 4, the number of rows, and one on the header gives 0.
    user.Drag(kList, Cell(1), {50, 180});
    user.Drag(kList, Cell(2), {50, 5});
    EXPECT_EQ(TakeEvents(), (Texts{"start", "drop 2", "end", "start", "drop 4", "end", "start", "drop 0", "end"}));

    // x = 500 is outside the list, so the drag ends without a drop. Escape does the same while the
    // button is still down, and the later move and release must not start another.
    user.Drag(kList, Cell(0), {500, 60});
    Press(kList, Cell(1));
    MoveTo(kList, Cell(3));
    user.PressKey(kKeyEscape);
    MoveTo(kList, Cell(2));
    Release(kList, Cell(2));
    EXPECT_EQ(TakeEvents(), (Texts{"start", "end", "start", "end"}));
}

TEST_F(ListView, ADragScrollsAtTheEdge)
{
    Fill();
    Attach(window, kList);
    while (window.GetListRowCount(kList) < 14)
        window.AddListRow(kList, "more");
    Press(kList, Cell(0));
    MoveTo(kList, {50, 196});
    // The pointer rests near the bottom edge, so the rows must go on scrolling without further
    // mouse moves until row 13 is in view.
    EXPECT_TRUE(Eventually([&] { return Cell(13).y < 200; }));
    Release(kList, Cell(13));
    EXPECT_EQ(TakeEvents(), (Texts{"start", "drop 13", "end"}));
}

TEST_F(ListView, AnEditGoesToTheHandlerAndNowhereElse)
{
    Fill({.editable = true});
    // The OK button is there to catch a Return that escapes from the edit: it would send a
    // command.
    window.AddOkButton(10, 300, 90);
    window.SetListEditHandler(kList, this);
    window.SelectListRow(kList, 2);
    window.TakeCommands();

    window.EditListSelectedRow(kList, 0);
    user.Type("new");
    EXPECT_EQ(window.GetListItemText(kList, 2), "new");
    user.PressKey(kKeyReturn);
    // The typed text shows while the edit is open, but the row goes back to "b" afterwards;
    // keeping the new text is up to the handler.
    EXPECT_EQ(window.GetListItemText(kList, 2), "b");
    EXPECT_EQ(window.TakeCommands(), Commands{});

    window.EditListSelectedRow(kList, 0);
    user.Type("dropped");
    user.PressKey(kKeyEscape);
    window.EditListSelectedRow(kList, 0);
    user.Type("clicked away");
    user.Click(kList, Cell(0));
    // Escape leaves no entry. The last edit is noted for row 2 although the click was on row 0, so
    // the commit comes before the selection moves.
    EXPECT_EQ(TakeEvents(), (Texts{"row 2: new", "row 2: clicked away"}));

    mayEdit = false;
    window.EditListSelectedRow(kList, 0);
    EXPECT_FALSE(window.IsFocusEditable());
}

TEST_F(ListView, SpecialColumnsReportRowThenColumn)
{
    Fill();
    window.SetListExtendedColumns(kList, *this, {{0, LVColumnKind::Clickable}, {2, LVColumnKind::Editable}});
    window.SetListDropDownColumns(kList, *this, {1});
    user.Click(kList, Cell(3, 0));
    user.Click(kList, Cell(1, 0), kKeyShift);
    user.Click(kList, Cell(0, 2));
    user.Type("2:00");
    user.PressKey(kKeyReturn);

    Script script;
    script.ChoosePopupItem("for 2,1");
    user.Click(kList, Cell(2, 1));
    script.Wait();
    // The edit key finds the row's editable cell.
    user.PressKey(FunctionKey(2));
    user.Type("3:00");
    user.PressKey(kKeyReturn);
    EXPECT_EQ(TakeEvents(), (Texts{"click 3,0", "cell 0,2: 2:00", "entry 1: for 2,1", "cell 2,2: 3:00"}));
    // The handler just notes the choice, so the list itself has put the title into the cell.
    EXPECT_EQ(window.GetListCellText(kList, 2, 1), "for 2,1");
}

TEST_F(ListView, ChecksBelongToRowsAndOnlyTheUsersAreReported)
{
    Fill();
    window.SetListSelectionCommand(kList, kNoCommand);
    window.SetListCheckboxColumn(kList);
    window.SetListCheckChangeCommand(kList, 8);
    window.SetListRowCheck(kList, 1, true);
    user.Click(kList, {10, Cell(3).y});
    window.DeleteListRow(kList, 0);
    EXPECT_EQ(window.TakeCommands(), Commands{8});
    // Rows 1 and 3 were checked and moved to 0 and 2 when row 0 went.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(window.IsListRowChecked(kList, row), row != 1);
}

TEST_F(ListView, HandlersMayEmptyTheListOrDestroyTheWindow)
{
    Fill({.editable = true});
    Attach(window, kList);
    window.onCommand = [&](int) { window.DeleteAllListRows(kList); };
    // The press selects a row, whose command empties the list, so no drag may begin on rows that
    // are gone.
    user.Drag(kList, Cell(0), Cell(2));
    EXPECT_EQ(TakeEvents(), Texts{});

    window.onCommand = nullptr;
    window.SetListEditHandler(kList, this);
    window.SelectListRow(kList, window.AddListRow(kList, "edited"));
    window.EditListSelectedRow(kList, 0);
    // The list goes while its edit is open; that text must not reach the handler, neither now nor
    // when the pending events are handled.
    window.DestroyListViewManager(kList);
    EXPECT_EQ(window.AddListRow(kList, "too late"), -1);
    window.DestroyWindow();
    PumpPendingEvents();
    EXPECT_EQ(TakeEvents(), Texts{});
}

TEST_F(ListView, ARowKeepsItsOwnLookAndColumnsTheirNumbers)
{
    Fill();
    window.SetListCheckboxColumn(kList);
    auto& list = *FindControl<LNativeListView>(window, kList);
    Row& row = *list.RowAt(1);
    row.content.backgroundColor = LGuiColor{255, 255, 0};
    row.content.showsCheckBox = false;
    list.Model().RowChanged(row);
    list.RearrangeColumns({2, 0, 1});
    // Column 2 now stands leftmost, but calls still use the original numbers.
    EXPECT_LT(Cell(1, 2).x, Cell(1, 0).x);
    EXPECT_EQ(window.GetListCellText(kList, 1, 2), "1:00");
    EXPECT_EQ(PixelOf(&list, Cell(1).x, Cell(1).y), (LGuiColor{255, 255, 0}));

    window.SetControlCommand(kList, CommandKey::Click, 8);
    window.SetListSelectionCommand(kList, kNoCommand);
    const int boxX = window.GetListCellRect(kList, 0, 0).x + 10;
    for (const int clicked : {1, 0})
        user.Click(kList, {boxX, Cell(clicked).y});
    // Both clicks send command 8, but row 1 has no box and stays unchecked.
    EXPECT_TRUE(window.IsListRowChecked(kList, 0));
    EXPECT_FALSE(window.IsListRowChecked(kList, 1));
    EXPECT_EQ(window.TakeCommands(), (Commands{8, 8}));
}

} // namespace
} // namespace tolvane
