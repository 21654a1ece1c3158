// The preview window's controls, their places and the size of the window.
#include "app/video/preview/video_preview.h"
#include "gui/core/message_box.h"

namespace tolvane {
namespace {

constexpr int kButtonWidth = CharsWide(9);
constexpr int kButtonHeight = CharsHigh(3.15);
constexpr int kTimelineHeight = CharsHigh(1.3);
// One gap lies between the timeline and the bottom row, the other below that row, so picture,
// timeline, gap, buttons and gap fill the area exactly.
constexpr int kHeightBelowPicture = kTimelineHeight + kButtonHeight + 2 * kRowGap;
constexpr PixelSize kPlayTimeSize{CharsWide(13), CharsHigh(2)};
constexpr int kPullDownArrowWidth = 17;
constexpr int kUsualTitleBarHeight = 36;

struct TransportButton {
    int id;
    ImageId image;
    std::string_view tip;
};

constexpr TransportButton kTransportButtons[] = {
    {LVideoPreview::kGoToStart, ImageId::PreviewStart, "Return to the start of the recorded video"},
    {LVideoPreview::kBack, ImageId::PreviewBack, "Move back in the recorded video"},
    {LVideoPreview::kPlayPause, ImageId::PreviewPause, "Play/Pause the recorded video"},
    {LVideoPreview::kForward, ImageId::PreviewForward, "Move forward in the recorded video"},
    {LVideoPreview::kGoToEnd, ImageId::PreviewEnd, "Go to the end of the recorded video"},
};

// The order must follow the values of PreviewMode, since SetMode selects the list entry by
// int(mode).
constexpr std::string_view kModeNames[] = {"Fit to window", "Fit to screen", "Actual size"};

} // namespace

void LVideoPreview::AddControls()
{
    AddPaintControl(kPicture);
    m_picture.Attach(*this, kPicture);
    AddPaintControl(kTimeline);
    m_timeline.Attach(*this, kTimeline);
    AddPaintControl(kPlayTime);
    m_playTime.Attach(*this, kPlayTime);

    AddStaticTextAligned(kModeLabel, "Preview mode:", {.alignment = LTextAlignment::Centre});
    AddPullDownListDefault(kMode);
    for (const std::string_view name : kModeNames)
        AddPullDownItem(kMode, name);
    // A stored value outside the range is brought to its nearest end, so that m_mode names an
    // entry of the list. Nothing is resized here; ApplyMode does that.
    m_mode = std::clamp(kPreviewModeSetting.Get(), PreviewMode::FitWindow, PreviewMode::ActualSize);
    SetPullDownSelectionCommand(kMode, kModeChosen);

    for (const TransportButton& button : kTransportButtons) {
        AddCoolImageButton(button.id);
        SetButtonImage(button.id, button.image);
        SetControlToolTip(button.id, button.tip, kVideoPreviewKeys);
    }
    m_buttons.SetWindow(this);
    m_buttons.SetPushCommands(kBack, kBackReleased, kBackPressed, false);
    m_buttons.SetPushCommands(kForward, kForwardReleased, kForwardPressed, false);

    AddStaticTextAligned(kNoSeekNotice, "This video format doesn't support seek/pause",
                         {.alignment = LTextAlignment::Centre});
}

// In full screen all of these controls are hidden, which leaves the picture. The notice and the
// transport buttons share one place in the bottom row and are never shown together, since one
// needs CanSeek to be false and the other needs it to be true.
void LVideoPreview::ShowControlsInUse()
{
    const bool windowed = !IsFullScreen();
    const bool moving = windowed && !m_isStillImage;
    ShowControl(kTimeline, moving && HasLength());
    ShowControlRange(kGoToStart, kGoToEnd, moving && CanSeek());
    ShowControl(kPlayTime, moving);
    ShowControl(kNoSeekNotice, windowed && !CanSeek());
    ShowControlRange(kMode, kModeLabel, windowed);
}

// Also tells a resize by the user from one by a mode. The first windowed layout that finds the
// window at m_modeSize sets m_sizeFollowsMode; a later one at another size then changes the mode
// to FitWindow. SetMode clears the flag, so this happens once.
void LVideoPreview::ArrangeLayout(const PixelRect& area)
{
    ShowControlsInUse();
    if (IsFullScreen()) {
        // The full screen size belongs to no mode. With the flag off, coming back to a window is
        // not taken for a resize by the user.
        m_sizeFollowsMode = false;
        return MoveControl(kPicture, area);
    }

    const int pictureHeight = area.height - kHeightBelowPicture;
    MoveControl(kPicture, area.x, area.y, area.width, pictureHeight);
    MoveControl(kTimeline, area.x, area.y + pictureHeight, area.width, kTimelineHeight);
    ArrangeBottomRow({area.x, area.Bottom() - kButtonHeight - kRowGap, area.width, kButtonHeight});

    // The desktop resizes a window in its own time, so only a change after that is the user's.
    if (GetSize() == m_modeSize)
        m_sizeFollowsMode = true;
    else if (m_sizeFollowsMode)
        SetMode(PreviewMode::FitWindow);
}

void LVideoPreview::ArrangeBottomRow(const PixelRect& row)
{
    // The widest name sets the width, so the list keeps its size whichever mode is selected. The
    // label gets the same width and is centred above it.
    int modeWidth = 0;
    for (const std::string_view name : kModeNames)
        modeWidth = std::max(modeWidth, GetPushButtonWidth(name) + kPullDownArrowWidth);
    const int middle = row.y + row.height / 2;
    MoveControl(kModeLabel, row.x + kControlGap, middle - kLineHeight, modeWidth, kLineHeight);
    MoveControl(kMode, row.x + kControlGap, middle, modeWidth, kLineHeight);

    // Five buttons have four gaps between them, so the gap counted after the last one is taken off
    // again.
    constexpr int kGroupWidth = std::size(kTransportButtons) * (kButtonWidth + kControlGap) - kControlGap;
    int x = row.x + (row.width - kGroupWidth) / 2;
    MoveControl(kNoSeekNotice, x, middle - kLineHeight / 2, kGroupWidth, kLineHeight);
    for (const TransportButton& button : kTransportButtons) {
        MoveControl(button.id, x, row.y, kButtonWidth, kButtonHeight);
        x += kButtonWidth + kControlGap;
    }
    MoveControl(kPlayTime, row.Right() - kControlGap - kPlayTimeSize.width, row.y + kRowGap, kPlayTimeSize.width,
                kPlayTimeSize.height);
}

void LVideoPreview::ToggleFullScreen()
{
    m_sizeFollowsMode = false;
    SetFullScreen(!IsFullScreen());
    SetDefaultControl(kPicture);
    RelayoutControls();
}

// Records the mode without touching the window's size. ArrangeLayout relies on this when the user
// has resized the window and only the list and the setting must follow.
void LVideoPreview::SetMode(PreviewMode mode)
{
    m_mode = mode;
    m_sizeFollowsMode = false;
    SelectPullDownItem(kMode, int(mode));
    kPreviewModeSetting.Set(mode);
}

void LVideoPreview::ApplyMode(PreviewMode mode)
{
    SetMode(mode);
    SetDefaultControl(kPicture); // the list would keep Space and the arrow keys to itself

    // A window that has just opened does not know its frame yet: the usual title bar stands in for it.
    PixelRect room = GetWorkArea();
    const int titleBarHeight = GetTitleBarHeight();
    room.height -= titleBarHeight > 0 ? titleBarHeight : kUsualTitleBarHeight;
    const PixelPoint position = GetPosition();
    const PixelSize size = GetSize();
    if (mode == PreviewMode::FitWindow)
        return MoveWindowTo({position.x, position.y, size.width, std::max(size.height, CharsHigh(kDefaultLines))});

    if (mode == PreviewMode::ActualSize) {
        const int width = std::max(m_videoSize.width, CharsWide(kMinColumns));
        const int height = m_videoSize.height + kHeightBelowPicture;
        // The window keeps its centre: one that is 800 wide at x 100 and becomes 640 wide moves to
        // 100 + 160 / 2 = 180. If the video does not fit, the code goes on to the screen size and
        // changes the mode to match.
        if (m_videoSize.width <= room.width && height <= room.height)
            return MoveWindowTo(
                {position.x + (size.width - width) / 2, position.y + (size.height - height) / 2, width, height});
        WarnVideoTooLarge();
        SetMode(PreviewMode::FitScreen);
    }
    MoveWindowTo(room);
}

void LVideoPreview::WarnVideoTooLarge()
{
    if (!kPreviewModeWarningSetting.Get())
        return;
    // Read before the pause, so that a video which was already paused stays paused after the box.
    const bool wasPlaying = IsPlaying();
    m_player.Pause();

    LMessageBox box(this,
                    "Actual video size is larger than the maximum preview size. Preview mode will become "
                    "'Fit to screen'.",
                    "Video Size Too Large");
    box.suppressionTitle = "Don't show this again in the future";
    box.Run();
    if (box.suppressed)
        kPreviewModeWarningSetting.Set(false);
    if (wasPlaying)
        Play();
}

void LVideoPreview::MoveWindowTo(const PixelRect& rect)
{
    if (GetSize() != PixelSize{rect.width, rect.height}) {
        SetMaximized(false);
        SetRect(rect, true);
    }
    // Read back from the window, which need not have taken the size in rect. ArrangeLayout
    // compares with this value, so it is set before the relayout.
    m_modeSize = GetSize();
    RelayoutControls();
}

} // namespace tolvane
