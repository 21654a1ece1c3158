/*
 * Edits a private copy of the chapter points beside a playing video. m_points is the master:
 * commands change it, and RefreshList then rebuilds the rows and the timeline's markers from it.
 * Only a dragged marker goes the other way, through PointsFromTimeline. SeekTo keeps the
 * timeline's cursor and the player together, while the player's own progress moves just the
 * cursor. The caller takes the points with GetPoints once Run has returned true.
 */
#include "app/video/chapters/manage_chapters_dialog.h"

#include "app/video/chapters/chapter_files.h"
#include "app/video/chapters/chapter_spacing_dialog.h"
#include "app/video/chapters/chapter_time_dialog.h"
#include "base/time_text.h"
#include "gui/core/dialog_buttons.h"
#include "services/usage/web_links.h"
#include "video/input/decoders/libav_video_decoder.h"

#include <random>

namespace tolvane {
namespace {

using Id = ManageChaptersDialog::Id;

// Serves both the key handling and the tool tips of the buttons, so a shortcut is changed here
// alone.
constexpr Accelerator kKeys[] = {
    {kKeyCommand | 'M', Id::kImport},    {kKeyCommand | 'A', Id::kAdd},
    {kKeyCommand | 'C', Id::kClear},     {kKeyCommand | kKeyBackspace, Id::kDelete},
    {kKeyCommand | 'X', Id::kExport},    {kKeyCommand | 'E', Id::kChange},
    {kKeyCommand | 'Y', Id::kPlay},      {kKeyCommand | 'T', Id::kStop},
    {kKeyCommand | '[', Id::kGoToStart}, {kKeyCommand | ']', Id::kGoToEnd},
};

struct Button {
    int id;
    PixelRect rect;
    std::string_view text;
    ImageId image;
    std::string_view tip;
};

constexpr Button kButtons[] = {
    {Id::kGoToStart, {18, 454, 166, 51}, "", ImageId::ChapterStart, "Go to start of movie"},
    {Id::kPlay, {190, 454, 166, 51}, "", ImageId::ChapterPlay, "Play the video from the current point"},
    {Id::kStop, {362, 454, 167, 51}, "", ImageId::ChapterStop, "Stop playback"},
    {Id::kGoToEnd, {535, 454, 167, 51}, "", ImageId::ChapterEnd, "Go to end of movie"},
    {Id::kAdd, {18, 520, 109, 21}, "Add", ImageId::None, "Add a chapter at the current point in the movie"},
    {Id::kChange,
     {133, 520, 109, 21},
     "Change...",
     ImageId::None,
     "Edit the currently selected chapter to specify a precise position"},
    {Id::kDelete, {248, 520, 109, 21}, "Delete", ImageId::None, "Delete the currently selected chapter"},
    {Id::kImport, {363, 520, 109, 21}, "Import...", ImageId::None, "Import a file of chapters"},
    {Id::kExport, {478, 520, 109, 21}, "Export...", ImageId::None, "Export chapters to a file"},
    {Id::kClear, {593, 520, 109, 21}, "Clear", ImageId::None, "Clear all chapters"},
};

constexpr LGuiColor kListBackground{248, 243, 240};

// Any colour, but always the same for one time, so that markers keep theirs when they are made anew.
LGuiColor GetMarkerColor(int64_t time)
{
    std::mt19937 random{uint32_t(time)};
    const auto component = [&] { return uint8_t(random()); };
    // Braces evaluate their items from left to right, and mt19937 gives a fixed sequence for a
    // seed, so the three components are the same every time.
    return {component(), component(), component()};
}

} // namespace

ManageChaptersDialog::ManageChaptersDialog(Messages& messages, const MediaSources& sources, int64_t length,
                                           LChapterList points)
    : m_messages(messages), m_format(sources.video.GetFormat()), m_length(length), m_points(std::move(points))
{
    m_player.Open(sources);
}

bool ManageChaptersDialog::Run(bool forBluRay)
{
    return DoModalFromTemplate(m_messages.Parent(),
                               {forBluRay ? "Manage Blu-ray Chapters" : "Manage Video Chapters", 720, 605});
}

void ManageChaptersDialog::AddControls()
{
    // The picture keeps its shape within an area of 518 by 391, which ends at 405, above the
    // timeline at 417.
    const LRectangle picture = ComputeFitQuad(m_format.image, {518, 391}).Moved(18, 14);
    AddScrollPaintControl(kPicture, {}, {picture.left, picture.top, picture.Width(), picture.Height()});
    AddScrollPaintControl(kTimeline, {}, {18, 417, 518, 25});

    AddListView(kList, {.noHorizontalScroller = true}, 542, 14, 160, 428);
    SetListViewColumns(kList, {{.title = "Chapter Time", .resizable = true}});
    SetListBackgroundColor(kList, kListBackground);
    SetListSelectionCommand(kList, kRowSelected);

    for (const Button& button : kButtons) {
        AddButtonAt(button.id, button.text, {}, button.rect.x, button.rect.y, button.rect.width, button.rect.height);
        SetButtonImage(button.id, button.image);
        SetControlToolTip(button.id, button.tip, kKeys);
    }
    AddDialogButtons(*this);
}

// The controls come first, because the key handler of the list, the timeline and the picture
// attach to them. RefreshList needs the timeline attached as well, since it adds markers, and
// SeekTo comes last, when there is a picture to show the frame in.
void ManageChaptersDialog::OnInit()
{
    AddControls();
    AttachKeyHandler();
    m_listKeys.Attach(GetControlHandle(kList));

    m_timeline.Attach(*this, kTimeline);
    m_timeline.SetLength(m_length);
    m_timeline.SetVisibleRange(0, m_length);
    m_timeline.SetFlags({.clickMovesCursor = true, .dragMarkers = true, .chapterMenu = true});
    // The timeline counts at one of two rates: a video at 25 gets 25/1, and one at 30 gets
    // 30000/1001.
    m_timeline.SetFrameRate(m_format.frameRate < 29 ? LRational{25, 1} : LRational{30000, 1001});
    m_timeline.SetNotify(this);
    RefreshList();

    m_picture.Open(*this, kPicture, m_format.image);
    SeekTo(0);
}

void ManageChaptersDialog::OnDestroy()
{
    m_player.Close();
}

// Points that are spaced well enough close the dialog without a question. Otherwise the video
// pauses while the user is asked: agreeing prunes the points and closes, declining keeps them all
// and resumes a video that was playing. The views are not refreshed after pruning, as the dialog
// is about to go.
bool ManageChaptersDialog::OnOK()
{
    if (AreChapterPointsSpaced(m_points, m_length))
        return true;

    const bool wasPlaying = m_player.IsPlaying();
    m_player.Pause();
    if (ChapterSpacingDialog().Run(this)) {
        PruneChapterPoints(m_points, m_length);
        return true;
    }
    if (wasPlaying)
        m_player.Play();
    return false;
}

void ManageChaptersDialog::OnHelp()
{
    OpenHelpTopic("managechapters");
}

void ManageChaptersDialog::UpdateControls()
{
    EnableControl(kPlay, !m_player.IsPlaying());
    EnableControl(kStop, m_player.IsPlaying());
    EnableControl(kChange, GetListSelectedCount(kList) == 1);
    EnableControl(kDelete, GetListSelectedCount(kList) > 0);
    // One point has to remain, as RefreshList puts one at 0 into an empty list; Clear therefore
    // has a use only from two points on.
    EnableControl(kClear, m_points.GetCount() > 1);
}

bool ManageChaptersDialog::OnAcceleratorKey(LKey key)
{
    const int command = FindAcceleratorCommand(kKeys, key);
    // The key of a disabled button is reported as handled without running anything. Passed on, it
    // could still reach the list, or start a command that UpdateControls has ruled out.
    if (command != kNoCommand && !IsControlEnabled(command))
        return true;
    return HandleAcceleratorKey(*this, key, kKeys);
}

void ManageChaptersDialog::OnCommand(int command, intptr_t extra)
{
    switch (command) {
    case kGoToStart:
        return SeekTo(0);
    case kPlay:
        return Play();
    case kStop:
        return m_player.Pause();
    case kGoToEnd:
        return GoToEnd();
    // The timeline's menu commands first bring the cursor or the row selection to what was
    // clicked, then fall through to the button's case, which works on just that.
    case kCommandSetChapter:
        SeekTo(m_timeline.GetContextMenuPosition());
        [[fallthrough]];
    case kAdd:
        return AddPoint(m_timeline.GetCursor());
    case kCommandEditChapter:
        SelectPoint(m_timeline.GetSelectedMarker());
        [[fallthrough]];
    case kChange:
        return ChangeSelectedPoint();
    case kCommandRemoveChapter:
        SelectPoint(m_timeline.GetSelectedMarker());
        [[fallthrough]];
    case kDelete:
        return DeleteSelectedPoints();
    case kImport:
        return Import();
    case kExport:
        return ExportChapterPoints(m_messages, m_points);
    case kClear:
        m_points.Clear();
        return RefreshList();
    case kRowSelected:
        // The selection may also have become empty, and then the video stays where it is.
        if (const std::optional<int64_t> time = GetSelectedPoint())
            SeekTo(*time);
        return;
    default:
        LKeyDialogWindow::OnCommand(command, extra);
    }
}

// Starts over when the video is at its end. The cursor alone does not tell, since GoToEnd may stop
// a little before m_length; m_parkedAtEnd covers that case.
void ManageChaptersDialog::Play()
{
    if (m_parkedAtEnd || m_timeline.GetCursor() >= m_length)
        SeekTo(0);
    m_player.Play();
}

void ManageChaptersDialog::OnPlayerEnd()
{
    // Moves the cursor without seeking the player. With the cursor at m_length, the next Play
    // begins at 0.
    m_timeline.MoveCursor(m_length, true);
    UpdateControls();
}

// The player gets the position read back from the timeline, so both agree even if the cursor did
// not land exactly on the time asked for.
void ManageChaptersDialog::SeekTo(int64_t time)
{
    m_parkedAtEnd = false;
    m_timeline.MoveCursor(time, true);
    m_player.Seek(m_timeline.GetCursor());
}

void ManageChaptersDialog::GoToEnd()
{
    constexpr int64_t kMaxStepBackMs = 1000;
    // Without libavcodec the seek aims two frames before the end, about 80 ms at 25 frames a
    // second. The cap matters below 2 frames a second, where two frames last longer than a second.
    const int64_t stepBack = kUseLibavcodec.Get() ? 0 : std::min(GetFrameTime(2, m_format.frameRate), kMaxStepBackMs);
    m_player.Pause();
    SeekTo(m_length - stepBack);
    // Set after SeekTo, which clears it.
    m_parkedAtEnd = true;
}

// Makes both views anew from m_points, so it has to follow a change to the points for that to be
// seen. Each row carries its time as item data, by which selecting, changing and deleting find the
// point again. The row selection does not outlast the rebuilding.
void ManageChaptersDialog::RefreshList()
{
    if (m_points.GetCount() == 0)
        m_points.InsertSorted(0);
    DeleteAllListRows(kList);
    m_timeline.ClearMarkers();
    for (const int64_t time : m_points.GetItems()) {
        const std::string text = FormatTimeHmsMillis(time);
        AddListRow(kList, text, -1, LItemData(time));
        m_timeline.AddMarker(text, time, GetMarkerColor(time));
    }
}

void ManageChaptersDialog::PointsFromTimeline()
{
    // The markers are read in full before RefreshList clears them. A marker whose time
    // InsertSorted turns down is gone from both views afterwards.
    m_points.Clear();
    for (const LTimelineMarker& marker : m_timeline.GetMarkerList())
        m_points.InsertSorted(marker.time);
    RefreshList();
    UpdateControls();
}

void ManageChaptersDialog::SelectPoint(const LTimelineMarker* marker)
{
    // No marker means row -1, which leaves the commands that follow without a selected point.
    SelectListRow(kList, marker ? FindListRowWithData(kList, LItemData(marker->time)) : -1);
}

std::optional<int64_t> ManageChaptersDialog::GetSelectedPoint() const
{
    const int row = GetListSelectedRow(kList);
    return row < 0 ? std::nullopt : std::optional(int64_t(GetListItemData(kList, row)));
}

void ManageChaptersDialog::AddPoint(int64_t time)
{
    if (m_points.InsertSorted(time))
        return RefreshList();
    WarningBox("The chapter to add is too close to the existing chapters.",
               "Do not allow two chapters too close or at the same time");
}

void ManageChaptersDialog::ChangeSelectedPoint()
{
    const std::optional<int64_t> before = GetSelectedPoint();
    if (!before)
        return;
    ChapterTimeDialog dialog(*before, m_points);
    if (!dialog.Run(this))
        return;
    // Checked here because the time dialog knows the other points but not the length. A time equal
    // to the length passes.
    if (dialog.GetTime() > m_length)
        return ErrorBox("Chapter points cannot be set beyond the end of the video!", "Invalid Chapter Point");
    // The old point goes first; left in the list, it could make InsertSorted refuse a small shift
    // as too close.
    m_points.RemoveTime(*before);
    m_points.InsertSorted(dialog.GetTime());
    RefreshList();
    SeekTo(dialog.GetTime());
}

void ManageChaptersDialog::DeleteSelectedPoints()
{
    // Only m_points changes inside the loop. The rows stay until RefreshList, so the iterator's
    // row numbers hold for the whole pass.
    for (LListViewSelectionIterator row(*this, kList); row.IsValid(); row.Next())
        m_points.RemoveTime(int64_t(GetListItemData(kList, row.GetRow())));
    RefreshList();
}

void ManageChaptersDialog::Import()
{
    const std::optional<std::string> path = AskChapterFileToImport(this);
    // A cancelled or failed import leaves the points alone, so the views and the selection stay
    // too.
    if (path && ImportChapterPointsFile(m_messages, *path, m_length, m_points))
        RefreshList();
}

} // namespace tolvane
