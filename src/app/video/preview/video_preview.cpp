/*
 * Opens one video or still image, plays it, and keeps the timeline, the time display and the
 * player in step. Run opens the file first and creates the window only when that worked; playing
 * starts once the window is ready. Times reported by the player go through SetPosition, which
 * moves only what is shown, while the user's moves go through SeekTo, which moves the player too.
 * Holding a step button or key pauses the player and steps on a timer, and the release resumes
 * what was playing.
 */
#include "app/video/preview/video_preview.h"

#include "base/path.h"
#include "base/product.h"
#include "gui/core/menu.h"
#include "gui/core/message_box.h"
#include "gui/core/progress_window.h"
#include "image/codecs/image_file_type.h"
#include "services/usage/web_links.h"
#include "video/input/decoders/libav_video_decoder.h"
#include "video/input/filters/geometry_filters.h"
#include "video/input/still_image_source.h"

#include <utility>

namespace tolvane {
namespace {

constexpr int64_t kStillImageLengthMs = 1000;
constexpr int64_t kStepMs = 400;
constexpr int kRepeatTimer = 1;
constexpr int kRepeatIntervalMs = 100;

// Every decoder is allowed for a preview, whatever the user has chosen for conversions.
TaskResult OpenWithAllDecoders(LWindow* parent, ConvertVideoTask& opening)
{
    // A setting that was never stored counts as allowed, so true is what gets written back then.
    const bool allowed = !kUseLibavcodec.Exists() || kUseLibavcodec.Get();
    kUseLibavcodec.Set(true);
    const TaskResult result =
        LProgressWindow("Opening the video file to display...").RunModal(parent, [&](LTaskContext& task) {
            return opening.Run(task);
        });
    // Put back only after RunModal has returned, as the opening runs under the changed setting.
    kUseLibavcodec.Set(allowed);
    return result;
}

void ReportOpenFailure(LWindow* parent, std::string_view path)
{
    const bool isDvd = path.find("DVD: VTS_") != std::string_view::npos;
    LMessageBox box(parent,
                    isDvd ? "Could not open file, it may be a DVD menu or the DVD is probably encrypted."
                          : "Could not open the video file.",
                    "Error");
    box.style = AlertStyle::Critical;
    box.Run();
}

} // namespace

bool IsStillImageFile(std::string_view path)
{
    return !HasExtension(path, ".gif") && CanLoadImageFile(path);
}

LVideoPreview::LVideoPreview(std::string path, int64_t length)
    : m_path(std::move(path)), m_isStillImage(IsStillImageFile(m_path)),
      m_isNoSeekFormat(HasAnyExtension(m_path, {".swf", ".webp"})), m_length(length)
{}

void LVideoPreview::Run(LWindow* parent)
{
    if (OpenFile(parent))
        CreateChildWindow(parent, kVideoPreviewSection, kMinColumns, kDefaultLines, kMinColumns, kMinLines);
}

bool LVideoPreview::OpenFile(LWindow* parent)
{
    ConvertVideoTask opening{m_path};
    MediaSources& sources = opening.sources;
    // A still image needs no progress window. For a video, cancelling ends without a message, and
    // any other outcome is judged by the source itself below.
    if (m_isStillImage)
        sources.video = LVideoSource::Make<LStillImageMovieSource>(m_path, kStillImageLengthMs, kDefaultFrameRate);
    else if (OpenWithAllDecoders(parent, opening) == TaskResult::Cancelled)
        return false;
    if (sources.video.IsFailed()) {
        ReportOpenFailure(parent, m_path);
        return false;
    }

    // Comes before the size is taken, so m_videoSize is the size in square pixels, with the
    // picture's true proportions.
    if (!sources.video.GetImageFormat().IsSquarePixel())
        sources.video = AddSquarePixelScaling(sources.video);
    m_videoSize = sources.video.GetImageFormat().GetSize();
    if (m_length == 0)
        m_length = sources.video.GetLength();
    // An .iso file is shown without a length, which makes HasLength and CanSeek false. This has to
    // follow the lines above, which would fill the 0 in again.
    if (HasExtension(m_path, ".iso"))
        m_length = 0;
    m_player.Open(sources);
    return true;
}

void LVideoPreview::OnInit()
{
    SetTitle(m_path);
    // Without a stored position the window has not been placed before, so it starts in the centre.
    if (!SettingExists(kVideoPreviewSection, "X"))
        CenterOnScreen();
    AddControls();
    m_timeline.SetFlags({.clickMovesCursor = !m_isNoSeekFormat});
    m_timeline.SetNotify(this);
    m_timeline.SetShowMilliseconds(false);
    m_timeline.SetLength(m_length);
    m_timeline.SetVisibleRange(0, m_length);
}

void LVideoPreview::OnWindowReady()
{
    ApplyMode(m_mode);
    Play();
}

void LVideoPreview::OnDestroy()
{
    // The timer goes first, as one more tick would step a player that has been closed.
    m_repeatTimer.KillAll();
    m_player.Close();
}

void LVideoPreview::OnHelp()
{
    OpenHelpTopic("previewdlg");
}

void LVideoPreview::OnCommand(int command, intptr_t extra)
{
    switch (command) {
    case kPlayPause:
        return TogglePlayback();
    case kGoToStart:
        return SeekTo(0);
    case kGoToEnd:
        return SeekTo(m_length);
    case kBack:
    case kForward:
        return Step(command);
    case kBackPressed:
        return HoldStep(kBack);
    case kForwardPressed:
        return HoldStep(kForward);
    case kBackReleased:
    case kForwardReleased:
        return ReleaseStep();
    case kToggleFullScreen:
        return ToggleFullScreen();
    case kContextMenu:
        return ShowContextMenu();
    case kModeChosen:
        return ApplyMode(PreviewMode(GetPullDownSelection(kMode)));
    default:
        LResizableDialog::OnCommand(command, extra);
    }
}

bool LVideoPreview::OnKeyDown(LKey key)
{
    // Plain Return is swallowed here. It does not equal the combination with kKeyOption, which
    // still reaches the next test.
    if (key == kKeyReturn)
        return true;
    if (key == (kKeyOption | kKeyReturn) || (key == kKeyEscape && IsFullScreen())) {
        ToggleFullScreen();
        return true;
    }
    if (!CanSeek())
        return HandleAcceleratorKey(*this, key);
    // Taken before the accelerator table, which would make a single step of these keys. Here they
    // hold until OnKeyUp.
    if (key == kKeyLeft || key == kKeyRight) {
        HoldStep(key == kKeyLeft ? kBack : kForward);
        return true;
    }
    return HandleAcceleratorKey(*this, key, kVideoPreviewKeys);
}

bool LVideoPreview::OnKeyUp(LKey key)
{
    if (key != kKeyLeft && key != kKeyRight)
        return false;
    ReleaseStep();
    return true;
}

// Leaves the player running, or warns and closes the window when it cannot start.
void LVideoPreview::Play()
{
    SetButtonImage(kPlayPause, ImageId::PreviewPause);
    if (m_player.Play())
        return;
    m_player.Close();
    WarningBox("Audio playback could not be started.\n\nPlease check that your sound playback device is correctly "
               "configured, and that your speakers or headphones are connected.",
               kProductTitle);
    Close();
}

void LVideoPreview::Pause()
{
    SetButtonImage(kPlayPause, ImageId::PreviewPlay);
    m_player.Pause();
}

void LVideoPreview::TogglePlayback()
{
    // Playing or pausing by hand during a held step settles the matter, so ReleaseStep will not
    // start playback by itself.
    m_playedBeforeHold = false;
    if (IsPlaying())
        return Pause();

    // Not every format can be wound back, but each can be opened again.
    if (m_timeline.GetCursor() >= m_length) {
        // Only the display goes back to the start. The player is opened afresh just below, so
        // there is nothing to seek in.
        SetPosition(0);
        if (!OpenFile(this))
            return Close();
    }
    Play();
}

void LVideoPreview::OnPlayerEnd()
{
    // The last time reported may fall short of the length. Moving the cursor to the very end lets
    // TogglePlayback see that it has to start over.
    if (HasLength())
        SetPosition(m_length);
    Pause();
}

void LVideoPreview::SetPosition(int64_t time)
{
    m_timeline.MoveCursor(time, true);
    // Read back from the timeline, so that the figures match where the cursor came to rest.
    // Without a length the timeline has no scale to go by, and the time itself is shown.
    m_playTime.SetTime(HasLength() ? m_timeline.GetCursor() : time);
}

void LVideoPreview::SeekTo(int64_t time)
{
    SetPosition(time);
    m_player.Seek(m_timeline.GetCursor());
}

// Moves by 400 ms within the video: back from 300 goes to 0, and back from 0 does nothing, which
// spares the player a needless seek.
void LVideoPreview::Step(int command)
{
    const int64_t cursor = m_timeline.GetCursor();
    const int64_t time = std::clamp<int64_t>(cursor + (command == kBack ? -kStepMs : kStepMs), 0, m_length);
    if (time != cursor)
        SeekTo(time);
}

void LVideoPreview::HoldStep(int command)
{
    // Recorded on the first press only. A key that repeats comes here again with the player
    // already paused, and would overwrite the answer with false.
    if (m_heldStep == kNoCommand)
        m_playedBeforeHold = IsPlaying();
    m_heldStep = command;
    m_player.Pause();
    m_buttons.SetCheckButtonState(kBack, command == kBack);
    m_buttons.SetCheckButtonState(kForward, command == kForward);
    RepeatStep();
}

// Steps at once and then on each tick. With 400 ms every 100 ms, a held key winds at about four
// times normal speed.
void LVideoPreview::RepeatStep()
{
    Step(m_heldStep);
    m_repeatTimer.SetTimer(kRepeatTimer, kRepeatIntervalMs);
}

// Reached from the button, the key and the loss of focus alike, so a second call finds no held
// step and does nothing.
void LVideoPreview::ReleaseStep()
{
    if (m_heldStep == kNoCommand)
        return;
    m_repeatTimer.KillAll();
    // The release makes a step of its own, so a quick tap back from 5000 goes to 4600 on the press
    // and 4200 on the release.
    Step(std::exchange(m_heldStep, kNoCommand));
    m_buttons.CheckButtonOff(kBack);
    m_buttons.CheckButtonOff(kForward);
    // Comes after the last step, so that playing resumes from the final position.
    if (std::exchange(m_playedBeforeHold, false))
        Play();
}

void LVideoPreview::ShowContextMenu()
{
    static constexpr MenuTableRow kTransportItems[] = {
        kMenuSeparator,
        {kPlayPause, "Play/pause"},
        kMenuSeparator,
        {kBack, "Move back in the recorded video"},
        {kForward, "Move forward in the recorded video"},
        kMenuSeparator,
        {kGoToStart, "Go to start of video"},
        {kGoToEnd, "Go to end of video"},
    };

    LMenu menu(kVideoPreviewKeys);
    menu.AddItem(kToggleFullScreen, IsFullScreen() ? "Exit Full Screen" : "Toggle Full Screen");
    if (!m_isStillImage)
        menu.BuildFromTable(kTransportItems, kVideoPreviewKeys);
    // The range takes in kBack, kPlayPause and kForward too, so all five transport commands are
    // greyed together when the video cannot be wound.
    for (int command = kGoToStart; command <= kGoToEnd; ++command)
        menu.EnableItem(command, CanSeek());
    TrackPopupMenuAtMouse(menu);
}

} // namespace tolvane
