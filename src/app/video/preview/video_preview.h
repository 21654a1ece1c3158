// The window in which one video is watched before it goes on a disc.
#pragma once

#include "app/video/preview/play_time_display.h"
#include "app/video/preview/video_preview_player.h"
#include "base/settings.h"
#include "gui/controls/timeline_control.h"
#include "gui/controls/video_picture_control.h"
#include "gui/core/key_dialog_window.h"

namespace tolvane {

// The numbers are stored in the settings and are also the row numbers of the kMode list, which
// OnCommand casts straight to this type. Reordering them would change the meaning of both.
enum class PreviewMode { FitWindow = 0, FitScreen = 1, ActualSize = 2 };

inline constexpr std::string_view kVideoPreviewSection = "LVideoPreview";
inline constexpr Setting<PreviewMode> kPreviewModeSetting{kVideoPreviewSection, "PreviewMode"};
inline constexpr Setting<bool> kPreviewModeWarningSetting{kVideoPreviewSection, "PreviewModeWarning", true};

// A GIF plays as a video.
bool IsStillImageFile(std::string_view path);

// The two notify interfaces are private bases, so that only the window itself can register as the
// listener of its timeline and player.
class LVideoPreview : public LResizableDialog, private LVideoPlayerNotify, private LTimelineNotify {
public:
    enum Id {
        // These four come from the buttons going down and up, and lead to the same HoldStep and
        // ReleaseStep as the arrow keys.
        kBackReleased = 2000,
        kBackPressed = 2001,
        kForwardReleased = 2002,
        kForwardPressed = 2003,
        kPicture = 3000,
        kTimeline = 3001,
        // From here to kGoToEnd the ids have to stay consecutive, because ShowContextMenu loops
        // over them.
        kGoToStart = 3002,
        kBack = 3003,
        kPlayPause = 3004,
        kForward = 3005,
        kGoToEnd = 3006,
        kPlayTime = 3007,
        kToggleFullScreen = 3008,
        kContextMenu = 3009,
        kNoSeekNotice = 3012,
        kMode = 3013,
        kModeLabel = 3014,
        kModeChosen = 3015,
    };

    // With a length of 0, the file is asked.
    LVideoPreview(std::string path, int64_t length);

    // Opens the file and plays it, until the user closes the window.
    void Run(LWindow* parent);

    bool IsPlaying() const { return m_player.IsPlaying(); }
    // The time on display, which follows both the player's reports and the user's seeks.
    int64_t GetPlayPosition() const { return m_playTime.GetTime(); }

private:
    // In characters.
    static constexpr double kMinColumns = 105;
    static constexpr double kMinLines = 11;
    // Only the height has a default of its own. The window opens at its least width, 105 columns.
    static constexpr double kDefaultLines = 40;

    class LVideoFrameView : public LVideoPictureControl {
        void OnRButtonUp(int, int) override { GetWindow()->SendCommandToSelf(kContextMenu); }
    };

    void OnInit() override;
    void OnWindowReady() override;
    void OnDestroy() override;
    // The key may be let go while another window has the focus, and its release would not arrive
    // here. Without this the stepping would go on.
    void OnDeactivate() override { ReleaseStep(); }
    void OnCommand(int command, intptr_t extra) override;
    void OnHelp() override;
    bool OnKeyDown(LKey key) override;
    bool OnKeyUp(LKey key) override;
    // Must not seek: that would send the player back to the time it has just reported.
    void OnPlayerPosition(int64_t time) override { SetPosition(time); }
    void OnPlayerEnd() override;
    // The argument is not needed, as the timeline's cursor already stands at the new place.
    void OnCursorSetByUser(int) override { SeekTo(m_timeline.GetCursor()); }

    bool OpenFile(LWindow* parent);
    // Both 0 and kUnknownVideoLength stand for a length that is not known.
    bool HasLength() const { return m_length > 0 && m_length != kUnknownVideoLength; }
    // A format may have a length and still not allow seeking, so both are tested.
    bool CanSeek() const { return HasLength() && !m_isNoSeekFormat; }
    void Play();
    void Pause();
    void TogglePlayback();
    void SetPosition(int64_t time);
    void SeekTo(int64_t time);
    void Step(int command);
    void HoldStep(int command);
    void RepeatStep();
    void ReleaseStep();
    void ShowContextMenu();

    // video_preview_layout.cpp
    void AddControls();
    void ArrangeLayout(const PixelRect& area) override;
    void ShowControlsInUse();
    void ArrangeBottomRow(const PixelRect& row);
    void ToggleFullScreen();
    void SetMode(PreviewMode mode);
    void ApplyMode(PreviewMode mode);
    void WarnVideoTooLarge();
    void MoveWindowTo(const PixelRect& rect);

    // Has to stay declared before the two flags. Members are initialised in this order, and both
    // flags are worked out from m_path, since the constructor's parameter has been moved from by
    // then.
    const std::string m_path;
    const bool m_isStillImage;
    const bool m_isNoSeekFormat;
    // In milliseconds. OpenFile fills in a 0 from the file, and keeps a length that the caller
    // gave, except for an .iso file.
    int64_t m_length;
    LSize m_videoSize;

    PreviewMode m_mode = PreviewMode::FitWindow;
    bool m_sizeFollowsMode = false; // the window has reached the size that the mode asked for
    PixelSize m_modeSize;

    int m_heldStep = kNoCommand; // kBack or kForward, while its button or key is down
    // Whether ReleaseStep is to start playing again.
    bool m_playedBeforeHold = false;

    LCoolButtonContainer m_buttons;
    LVideoFrameView m_picture;
    LTimelineControl m_timeline;
    LPlayTimeDisplay m_playTime;
    // One timer for both directions; m_heldStep tells RepeatStep which way to go.
    LWindowTimers m_repeatTimer{[this](int) { RepeatStep(); }};
    // Declared after m_picture, so the picture exists before the player that is given it and
    // outlives it.
    LVideoPreviewPlayer m_player{m_picture, *this};
};

// Stands after the class because it uses its ids. OnKeyDown deals with Option-Return, and with
// Left and Right while seeking is possible, before it consults this table; the context menu is
// given the same rows.
inline constexpr Accelerator kVideoPreviewKeys[] = {
    {' ', LVideoPreview::kPlayPause},
    {kKeyLeft, LVideoPreview::kBack},
    {kKeyRight, LVideoPreview::kForward},
    {kKeyCommand | kKeyLeft, LVideoPreview::kGoToStart},
    {kKeyCommand | kKeyRight, LVideoPreview::kGoToEnd},
    {kKeyOption | kKeyReturn, LVideoPreview::kToggleFullScreen},
};

} // namespace tolvane
