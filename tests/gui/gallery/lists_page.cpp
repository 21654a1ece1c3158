/*
 * Shows two lists, a tree and an empty list in one window, to be tried by hand or driven by tests.
 * OnInit fills the controls and makes the page itself the handler for drags, title edits and
 * drop-down cells. The handlers mostly report what happened; only a title edit changes the
 * contents, so a drop moves nothing.
 */
#include "gallery_page.h"

#include "base/format.h"
#include "gui/core/menu.h"

namespace tolvane {
namespace {

constexpr int kTracks = 1;
constexpr int kTree = 2;
constexpr int kOptions = 3;
constexpr int kEmpty = 4;
constexpr int kContextMenu = 501;
constexpr int kRename = 502;

// Also reports its drops, so that drags can be tried with a real pointer.
class ListsPage : public GalleryPage,
                  LListViewDragHandler,
                  LTreeViewDragHandler,
                  LListViewLabelEditHandler,
                  LListViewExtColumnHandler {
    void OnInit() override
    {
        AddTracks();
        AddTree();
        // The four controls share a 720 by 520 window with gaps of 16: 16 + 336 + 16 = 368 is the
        // second column, 16 + 236 + 16 = 268 the second row.
        AddListView(kOptions, {}, 16, 268, 336, 236);
        // Only column 1, "Value", pulls down; FillDropDown supplies its choices, the same for
        // every row.
        SetListViewColumnsWithHandlers(kOptions, {{"Option", 10, LTextAlignment::Left, true}, {"Value", 12}}, *this,
                                       {{1, LVColumnKind::PullDown}});
        SetListCheckboxColumn(kOptions);
        AddListRowTexts(kOptions, {"<b>a&b", "Always"});
        AddListRowTexts(kOptions, {"Verify", "Never"});
        SetListRowCheck(kOptions, 0, true);

        AddListView(kEmpty, {}, 368, 268, 336, 236);
        SetListViewColumns(kEmpty, {{"<b>a&b", 10, LTextAlignment::Centre, true}});
        SetListDefaultText(kEmpty, "Drop files here");
        SetListBackgroundImage(kEmpty, ImageId::Application);
        SetListCommandForKey(kTracks, kContextMenu);
        SetTreeCommandForKey(kTree, kContextMenu);
    }

    void OnCommand(int command, intptr_t extra) override
    {
        // The menu key of the list and of the tree both arrive as this command. Everything else,
        // including the chosen kRename, goes to the base class, which reports it as "command 502".
        if (command == kContextMenu) {
            LMenu menu;
            menu.AddItem(kRename, "Rename");
            TrackPopupMenuAtMouse(menu);
        } else {
            GalleryPage::OnCommand(command, extra);
        }
    }

    void AddTracks()
    {
        AddListView(kTracks, {.sortableHeader = true, .editable = true}, 16, 16, 336, 236);
        SetListViewColumns(kTracks, {{"Title", 10, LTextAlignment::Left, true}, {"Length", 9, LTextAlignment::Right}});
        SetListImages(kTracks, {ImageId::Application});
        for (int track = 1; track <= 30; ++track)
            SetListItemText(kTracks, AddListRow(kTracks, FormatString("Track %d", track), 0), 1, "3:25");
        // Row numbers start at 0, so this replaces "Track 4", and the row selected next is "Track
        // 2".
        SetListRowText(kTracks, 3, "A title that is far too long for the column in which it stands");
        SelectListRow(kTracks, 1);
        SetListEditHandler(kTracks, this);
        // Both drag handler bases have an Attach, so the call must name the one it means.
        LListViewDragHandler::Attach(*this, kTracks);
    }

    void AddTree()
    {
        AddTreeView(kTree);
        MoveControl(kTree, 368, 16, 336, 236);
        SetTreeImages(kTree, {ImageId::Application, ImageId::Help});
        const LTreeItem root = AddTreeItemLast(kTree, "Disc", 0, 0);
        // The inner call runs first and returns the new folder, which becomes the parent of the
        // outer item.
        AddTreeItemLast(kTree, "<b>a&b", 1, 0, AddTreeItemLast(kTree, "Folder", 1, 0, root));
        SelectTreeItem(kTree, AddTreeItemLast(kTree, "File", 1, 0, root));
        LTreeViewDragHandler::Attach(*this, kTree);
    }

    void OnDropRow(int, int row) override
    {
        // The dragged row is taken to be the selected one, as the callback passes only the target.
        Report(FormatString("row %d dropped before %d", GetListSelectedRow(kTracks), row));
    }

    void OnDragEnd(int, int, int) override { Report("drag ended"); }

    void OnDropItem(int, LTreeItem target) override
    {
        Report(GetTreeItemText(kTree, GetTreeSelection(kTree)) + " dropped on " + GetTreeItemText(kTree, target));
    }

    void OnEndLabelEdit(int, const std::string& text) override
    {
        const int row = GetListSelectedRow(kTracks);
        // An empty title is not written; the bubble points at the cell instead. Any other text
        // reaches the row only through SetListRowText here.
        if (text.empty())
            ShowCellBubbleTip(kTracks, GetListCellRect(kTracks, row, 0), "<b>a&b would do.", "Empty title");
        else
            SetListRowText(kTracks, row, text);
    }

    std::vector<std::string> FillDropDown(int, int, int) override { return {"Always", "Never", "<b>a&b"}; }
};

const RegisterGalleryPage<ListsPage> g_page("lists");

} // namespace
} // namespace tolvane
