/*
 * Shows the compilation's tracks or titles, where a row of the control and the row of the
 * compilation with the same index belong together. Texts are read from the compilation at each
 * update, and nothing is kept here. Edits and drops take their row from the selection and go to
 * the compilation as RenameRow and MoveRow; the rows then change through its notifications.
 */
#include "app/compilation/name_checks.h"
#include "app/compilation/video_titles.h"
#include "app/mainwindow/compilation_views.h"
#include "base/text.h"
#include "base/time_text.h"

#include <algorithm>

namespace tolvane {
namespace {

// In the order in which Create() adds the columns. The columns for video alone come last, so
// kTitleColumn is also the number of columns that other discs show.
enum Column { kNameColumn, kPathColumn, kDurationColumn, kTitleColumn, kChaptersColumn, kColumnCount };

constexpr int kNarrowestPathColumn = 30;
constexpr int64_t kTenthOfSecondMs = 100;

} // namespace

void FileListView::Create()
{
    m_window.AddListViewDefault(kFileListId, {.editable = true});
    m_window.SetListViewColumns(
        kFileListId, {{"Source File", 40}, {"Source Path", 40}, {"Duration", 15}, {"Title", 15}, {"Chapters", 15}});
    m_window.SetListBackgroundImage(kFileListId, ImageId::EmptyList);
    m_window.SetListDefaultText(kFileListId, "Click 'Add File' or 'Add Folders' to add files to this disc");
    m_window.SetListEditHandler(kFileListId, this);
    m_window.SetListDoubleClickCommand(kFileListId, kCommandPlay);
    m_window.SetListCommandForKey(kFileListId, kCommandContextMenu);
    m_window.SetListSelectionCommand(kFileListId, kCommandSelectionChanged);
    Attach(m_window, kFileListId);
    // Comes last, because it hides and fits columns that must exist by then.
    ShowDiscType();
}

void FileListView::ShowDiscType()
{
    const bool video = m_compilation.Kind() == DiscKind::Video;
    m_window.ShowListColumn(kFileListId, kTitleColumn, video);
    m_window.ShowListColumn(kFileListId, kChaptersColumn, video);
    m_window.SetControlToolTip(kFileListId,
                               video ? "List of Video files to burn to disc" : "List of Audio files to burn to disc");
    FitColumns();
}

void FileListView::FitColumns()
{
    // Five columns for video and three otherwise, so that the hidden ones get no share of the
    // width.
    const int count = m_compilation.Kind() == DiscKind::Video ? kColumnCount : kTitleColumn;
    m_window.ResizeListViewColumns(kFileListId, count, kPathColumn, kNarrowestPathColumn);
}

void FileListView::InsertRow(size_t row)
{
    // The row starts empty and is filled by the same code that later refreshes it.
    m_window.InsertListRow(kFileListId, int(row), {});
    UpdateRow(row);
}

void FileListView::UpdateRow(size_t row)
{
    const auto set = [&](Column column, std::string_view text) {
        m_window.SetListItemText(kFileListId, int(row), column, text);
    };
    // As standard error shows them: no control can make one read as another, and bytes that are no UTF-8 show.
    set(kNameColumn, EscapeName(m_compilation.RowName(row)));
    set(kPathColumn, EscapeName(m_compilation.RowPath(row)));
    // Without titles the rows are tracks, and the row must be a valid index there. The two columns
    // skipped by this return are hidden for such discs.
    if (m_compilation.Titles().empty())
        return set(kDurationColumn, FormatTimeHmsTenths(m_compilation.Tracks()[row].durationMs));
    // The duration is cut to whole tenths of a second before it is formatted, so it cannot be
    // rounded up: 61,290 ms becomes 61,200 ms.
    const VideoTitleItem& title = m_compilation.Titles()[row];
    set(kDurationColumn, FormatTimeHmsTenths(title.durationMs - title.durationMs % kTenthOfSecondMs));
    set(kTitleColumn, IntToString(title.number));
    set(kChaptersColumn, DescribeChapters(*title.chapters));
}

std::vector<size_t> FileListView::SelectedRows() const
{
    std::vector<size_t> rows;
    for (LListViewSelectionIterator selected(m_window, kFileListId); selected.IsValid(); selected.Next())
        rows.push_back(size_t(selected.GetRow()));
    // Sorted here, so that callers may rely on the order whatever the iterator yields.
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::optional<size_t> FileListView::FirstSelectedRow() const
{
    const auto row = size_t(m_window.GetListSelectedRow(kFileListId));
    // A negative row, converted to size_t, becomes a huge number and fails this test like any
    // other row past the end.
    return row < m_compilation.RowCount() ? std::optional(row) : std::nullopt;
}

void FileListView::OnEndLabelEdit(int, const std::string& text)
{
    const std::optional<size_t> row = FirstSelectedRow();
    // The editor begins with the name as it is shown.
    if (!row || text == m_compilation.RowName(*row) || text == EscapeName(m_compilation.RowName(*row)))
        return;
    // A verdict without a name leaves the row as it was and explains why in a bubble at the name's
    // cell.
    if (const NameVerdict verdict = CheckRowName(m_compilation, *row, text); verdict.name)
        m_compilation.RenameRow(*row, *verdict.name);
    else
        m_window.ShowCellBubbleTip(kFileListId, m_window.GetListCellRect(kFileListId, int(*row), kNameColumn),
                                   verdict.complaint, verdict.title);
}

void FileListView::OnDropRow(int, int row)
{
    const std::optional<size_t> from = FirstSelectedRow();
    if (!from)
        return;
    // The drop position is the row before which the dragged one goes. A negative one counts as the
    // top.
    const auto before = size_t(std::max(row, 0));
    // Taking the row out moves those below it up by one. Row 1 dropped before row 4 ends as row 3,
    // while row 4 dropped before row 1 ends as row 1. Row 2 dropped before row 2 or 3 stays where
    // it is.
    const size_t to = before > *from ? before - 1 : before;
    m_compilation.MoveRow(*from, to);
    // The selection follows the moved row, since the next edit or drag takes its row from there.
    m_window.SelectListRow(kFileListId, int(to));
}

} // namespace tolvane
