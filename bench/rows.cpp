// Fills a list or a tree in an open window, draws it, and prints the seconds that took.
#include "base/format.h"
#include "base/text.h"
#include "gui/core/dialog_window.h"
#include "gui/core/toolkit.h"

#include <chrono>
#include <iostream>

namespace tolvane {
namespace {

constexpr int kControl = 1;
// The first of every 20 rows is a folder and the other 19 are its files: 50 rows give folders at
// 0, 20 and 40, and 47 files.
constexpr int kFilesPerFolder = 20;

void FillList(LWindow& window, int rows)
{
    window.AddListView(kControl, {}, 0, 0, 640, 480);
    window.SetListViewColumns(kControl, {{"Title", 20, LTextAlignment::Left, true}, {"Length", 8}, {"Size", 8}});
    for (int count = 0; count < rows; ++count) {
        const int row = window.AddListRow(kControl, FormatString("Track %d", count));
        window.SetListItemText(kControl, row, 1, "3:25");
        window.SetListItemText(kControl, row, 2, "4.7 MB");
    }
}

void FillTree(LWindow& window, int rows)
{
    window.AddTreeView(kControl);
    window.MoveControl(kControl, 0, 0, 640, 480);
    // The root comes on top of the count, so the tree holds rows + 1 items.
    const LTreeItem root = window.AddTreeItemLast(kControl, "Disc", -1, 0);
    // Set before any file needs it, because count 0 makes a folder.
    LTreeItem folder;
    for (int count = 0; count < rows; ++count) {
        if (count % kFilesPerFolder == 0)
            folder = window.AddTreeItemLast(kControl, FormatString("Folder %d", count), -1, 0, root);
        else
            window.AddTreeItemLast(kControl, FormatString("File %d", count), -1, 0, folder);
    }
}

// The window is shown and its first events handled before the clock starts, so the time covers
// only the filling, layout and drawing.
double TimeFilling(bool tree, int rows)
{
    LDialogWindow window;
    window.CreateResizableWindow(640, 480);
    window.PrepareAndShow(Placement::CenterOnScreen);
    PumpPendingEvents();

    const auto start = std::chrono::steady_clock::now();
    (tree ? FillTree : FillList)(window, rows);
    // One turn lays the rows out, and the next draws them.
    PumpPendingEvents();
    PumpPendingEvents();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace
} // namespace tolvane

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "Usage: rows list|tree COUNT\n";
        return 2;
    }
    // The toolkit has to run before a window is made; TimeFilling's window is gone when it
    // returns, ahead of StopToolkit.
    tolvane::StartToolkit(tolvane::ToolkitStart::Headless);
    std::cout << tolvane::TimeFilling(std::string_view(argv[1]) == "tree", tolvane::ParseInt(argv[2])) << '\n';
    tolvane::StopToolkit();
}
