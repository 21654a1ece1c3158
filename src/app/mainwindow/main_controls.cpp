/*
 * Creates the controls of the main window, places them and shows the state of the compilation in
 * them. Create() must come first, as the other methods address the controls by id and measure
 * their fonts. Arrange() depends on the disc type, because the row of options has other buttons
 * and another list for each kind, so it is needed again after a change of type and not just of
 * size. What is shown and enabled is decided by the functions for WindowFacts; ShowStates() only
 * passes their answers on to controls, menu and toolbar.
 */
#include "app/mainwindow/main_controls.h"

#include "app/dialogs/standard_dialog.h"
#include "app/mainwindow/command_ids.h"
#include "app/mainwindow/window_tables.h"
#include "app/startup/main_window.h"
#include "base/format.h"
#include "base/time_text.h"
#include "gui/paint/control_font.h"

#include <algorithm>

namespace tolvane {
namespace {

constexpr int kGap = kControlGap;
constexpr int kMargin = kDialogMarginX;
constexpr int kRowSpace = kRowGap / 2;
// Two lines of text, so that the two lines of figures stand exactly beside a button.
constexpr int kButtonHeight = 2 * kLineHeight;
// One and a half lines. The multiplication comes first, since 3 / 2 would be cut to 1.
constexpr int kBarHeight = 3 * kLineHeight / 2;
constexpr int kListHeight = kLineHeight + 4;
constexpr int kButtonImageRoom = 40;

struct OptionButton {
    int id;
    std::string_view caption;
    ImageId image;
};

// From left to right; each disc type shows some of them.
constexpr OptionButton kOptionButtons[] = {
    {kCommandEditAudio, "Edit with Ambrite", ImageId::EditSound},
    {kCommandCdText, "CD-TEXT", ImageId::CdText},
    {kCommandMp3Settings, "MP3 Settings", ImageId::FormatSettings},
    {kCommandCreateMenu, "Create Menu", ImageId::Menu},
    {kCommandVideoSettings, "Video Settings", ImageId::FormatSettings},
    {kCommandChaptersButton, "Manage Chapters", ImageId::Chapters},
    {kCommandEditVideo, "Edit with Vexomar", ImageId::EditVideo},
};

// A pull-down list, the caption in front of it and the command that a choice sends. The position
// of an item carries its meaning: the levels follow kNormalizeLevels and the file systems follow
// DataFileSystem.
struct OptionList {
    int id;
    int command;
    std::string_view caption;
    std::vector<std::string_view> items;
};

// By DiscKind.
const OptionList kOptionLists[] = {
    {kNormalizeListId, kCommandNormalizeChosen, "Normalization:", {"Disabled", "80%", "90%", "95%", "100%"}},
    {kAspectListId, kCommandAspectChosen, "TV Aspect Ratio:", {"Standard TV (4:3)", "Widescreen TV (16:9)"}},
    {kFileSystemListId, kCommandFileSystemChosen, "File System:", {"ISO+Joliet", "Hybrid", "UDF"}},
};

// By DataFileSystem.
constexpr std::string_view kFileSystemTips[] = {"Use an ISO+Joliet Filesystem",
                                                "Use an Hybrid UDF + ISO+Joliet Filesystem", "Use a UDF Filesystem"};

// How the window presents a disc type: the command to mark and the texts for Burn. ShowDiscType
// finds the entry by its type, and a type without one would leave the texts of the type before.
struct DiscTypeLook {
    CompilationType type; // of data discs, the one with ISO 9660
    int command;
    std::string_view burnCaption;
    std::string_view burnTip;
};

constexpr DiscTypeLook kDiscTypeLooks[] = {
    {CompilationType::AudioCd, kCommandAudioCd, "Burn Audio CD", "Burn to Audio CD"},
    {CompilationType::Mp3Cd, kCommandMp3Cd, "Burn MP3 CD", "Burn to MP3 CD or Create an Image File"},
    {CompilationType::Mp3Dvd, kCommandMp3Dvd, "Burn MP3 DVD", "Burn to MP3 DVD or Create an Image File"},
    {CompilationType::VideoDvd, kCommandVideoDvd, "Burn Video DVD", "Burn Video DVD or Create an Image File"},
    {CompilationType::VideoBluRay, kCommandVideoBluRay, "Burn Video Blu-ray",
     "Burn Video Blu-ray or Create an Image File"},
    {CompilationType::DataCdIso, kCommandDataCd, "Burn Data CD", "Burn Data CD or Create an Image File"},
    {CompilationType::DataDvdIso, kCommandDataDvd, "Burn Data DVD", "Burn Data DVD or Create an Image File"},
    {CompilationType::DataHdDvdIso, kNoCommand, "Burn HD DVD", "Burn the compilation to Disc"},
    {CompilationType::DataBluRayIso, kCommandDataBluRay, "Burn Data Blu-ray",
     "Burn Data Blu-ray or Create an Image File"},
};

int MeasureWidestText(const std::vector<std::string_view>& texts)
{
    int width = 0;
    for (const std::string_view text : texts)
        width = std::max(width, LWindow::GetTextWidth(text));
    // The extra five characters leave room around the text; an empty list of texts gives just
    // these.
    return width + CharsWide(5);
}

} // namespace

void MainControls::Create()
{
    // Must come before the first AddToolButton, which already sets a property through `m_buttons`.
    m_buttons.SetWindow(&m_window);
    for (const OptionButton& button : kOptionButtons)
        AddToolButton(button.id, button.caption, button.image, LGuiFont::CreateSystemRelative(-1));
    m_window.AddStaticTextEmptyAligned(kOptionCaptionId, {.alignment = LTextAlignment::Right});
    // All three lists are created at once and stay; a change of disc type only changes which one
    // is visible.
    for (const OptionList& list : kOptionLists) {
        m_window.AddPullDownListDefault(list.id);
        m_window.AddPullDownItems(list.id, list.items);
        m_window.SetPullDownSelectionCommand(list.id, list.command);
    }

    const LGuiFont playerFont = LGuiFont::CreateScaled(1.25f);
    AddToolButton(kCommandPlay, "Play", ImageId::Play, playerFont);
    AddToolButton(kCommandStop, "Stop", ImageId::Stop, playerFont);
    m_window.AddTrackBar(kPositionSliderId);
    // The slider has the same range for a short track as for a long one, so its position is a
    // share of the length and no time.
    m_window.SetTrackBarRange(kPositionSliderId, 0, 100);
    m_window.SetTrackBarCommand(kPositionSliderId, kCommandSliderMoved);
    // Burn has no caption yet, because it depends on the disc type. ShowDiscType() fills it in.
    AddToolButton(kCommandBurn, "", ImageId::Burn, playerFont);
    // Takes back what AddToolButton has just set for all buttons, so it must follow that call.
    m_buttons.SetButtonBorderOnHover(kCommandBurn, false);

    for (const int id : {kAvailableCaptionId, kUsedCaptionId, kAvailableFigureId, kUsedFigureId})
        m_window.AddStaticTextEmptyAligned(id, {LStaticTextFlags::Ellipsis::Middle, LTextAlignment::Right});
    m_window.SetStaticText(kUsedCaptionId, "Total Used:");

    m_window.AddPaintControl(kCapacityBarId);
    m_capacityBar.Attach(m_window, kCapacityBarId);
    m_window.AddPaintControl(kLogoId);
    m_logo.Attach(m_window, kLogoId);
    m_window.SetToolTips(GetMainToolTips(), GetMainAccelerators());
}

void MainControls::AddToolButton(int id, std::string_view caption, ImageId image, const LGuiFont& font)
{
    m_window.AddButton(id, caption);
    m_window.SetButtonImage(id, image);
    m_buttons.SetButtonBorderOnHover(id, true);
    // GetToolButtonWidth() measures in the font of the control, so the font has to be set before
    // anything is arranged.
    ApplyGuiFontToView(m_window.GetControlHandle(id), font);
}

// The caption is passed in and not read from the button, so that a width can be reserved for
// another text than the one it shows now, as is done for Burn.
int MainControls::GetToolButtonWidth(int id, std::string_view caption) const
{
    return m_window.GetTextWidthInControlFont(id, caption) + CharsWide(2) + kButtonImageRoom;
}

void MainControls::Arrange(const PixelRect& area, CompilationType type)
{
    const int top = ArrangeOptionRow(area, type);
    const PixelRect views{area.x, top, area.width, ArrangeBottom(area) - top};
    // The list and the tree share one place, because only one of them is shown for a disc type.
    // The logo gets the whole area, since the other controls are hidden when it is visible.
    m_window.MoveControl(kFileListId, views);
    m_window.MoveControl(kDataTreeId, views);
    m_window.MoveControl(kLogoId, area);
}

// Returns the y below the row.
int MainControls::ArrangeOptionRow(const PixelRect& area, CompilationType type)
{
    const int y = area.y + kRowSpace;
    int x = area.x + kMargin;
    for (const OptionButton& button : kOptionButtons) {
        // The type is fact enough, as no option button depends on selection or playback. `toolTab`
        // stays false, so the row is also laid out properly while a tool tab hides it. Buttons
        // that are left out take no room, and the rest close up.
        if (!IsControlShown(button.id, {.type = type}))
            continue;
        const int width = GetToolButtonWidth(button.id, button.caption);
        m_window.MoveControl(button.id, x, y, width, kButtonHeight);
        x += width + kGap;
    }

    // The table is indexed by the number of the kind, so its order must be that of DiscKind.
    const OptionList& list = kOptionLists[size_t(GetDiscKind(type))];
    const int listWidth = MeasureWidestText(list.items);
    const int listX = area.Right() - kMargin - listWidth;
    const int captionWidth = LWindow::GetTextWidth(list.caption) + kGap;
    // List and caption are placed from the right edge towards the left, each centred on the height
    // of the buttons: with lines of 16 the button is 32 high and the list 20, so the list starts 6
    // lower.
    m_window.MoveControl(list.id, listX, y + (kButtonHeight - kListHeight) / 2, listWidth, kListHeight);
    m_window.MoveControl(kOptionCaptionId, listX - kGap - captionWidth, y + (kButtonHeight - kLineHeight) / 2,
                         captionWidth, kLineHeight);
    return y + kButtonHeight + kRowSpace;
}

// The player, the figures and the capacity bar, with Burn beside them all. Returns the y above them.
int MainControls::ArrangeBottom(const PixelRect& area)
{
    // Reckoned from the bottom up: with lines of 16 and a row space of 4, the bar starts 28 above
    // the lower edge and the player row 64 above it.
    const int barY = area.Bottom() - kRowSpace - kBarHeight;
    const int y = barY - kRowSpace - kButtonHeight;
    const int left = area.x + kMargin;

    // Measured with the longest of the captions, so that Burn keeps its width, and the controls
    // beside it their place, when the type changes.
    const int burnWidth = GetToolButtonWidth(kCommandBurn, "Burn Video Blu-ray") + CharsWide(2);
    const int burnX = area.Right() - kMargin - burnWidth;
    // Reaches from the top of the player row to the lower edge of the capacity bar.
    m_window.MoveControl(kCommandBurn, burnX, y, burnWidth, barY + kBarHeight - y);
    m_window.MoveControl(kCapacityBarId, left, barY, burnX - kGap - left, kBarHeight);

    // Play gets the width of Stop, so both are equally wide.
    const int buttonWidth = GetToolButtonWidth(kCommandStop, "Stop");
    m_window.MoveControl(kCommandPlay, left, y, buttonWidth, kButtonHeight);
    m_window.MoveControl(kCommandStop, left + buttonWidth + kGap, y, buttonWidth, kButtonHeight);

    // Room for three digits of hours, so a longer time does not move the controls to the left of
    // it.
    const int figureWidth = LWindow::GetTextWidth("000:00:00");
    const int figureX = burnX - kGap - figureWidth;
    const int sliderX = left + 2 * (buttonWidth + kGap);
    // The captions get at most three fifths of the room between the player buttons and the
    // figures, and the slider keeps the rest. Of 500 pixels at most 300 go to the captions; with
    // gaps of 8 the slider then has 184.
    const int captionWidth = std::min(CharsWide(52), (figureX - sliderX) * 3 / 5);
    const int captionX = figureX - kGap - captionWidth;
    m_window.MoveControl(kAvailableFigureId, figureX, y, figureWidth, kLineHeight);
    m_window.MoveControl(kUsedFigureId, figureX, y + kLineHeight, figureWidth, kLineHeight);
    m_window.MoveControl(kAvailableCaptionId, captionX, y, captionWidth, kLineHeight);
    m_window.MoveControl(kUsedCaptionId, captionX, y + kLineHeight, captionWidth, kLineHeight);
    m_window.MoveControl(kPositionSliderId, sliderX, y + (kButtonHeight - kLineHeight) / 2, captionX - kGap - sliderX,
                         kLineHeight);
    return y - kRowSpace;
}

void MainControls::ShowDiscType(CompilationType type)
{
    const DiscKind kind = GetDiscKind(type);
    // The table has one entry for each medium of data discs, under ISO+Joliet. A hybrid or UDF
    // type is therefore replaced by the ISO+Joliet type for the same medium, while audio and video
    // types stand for themselves.
    const CompilationType family =
        kind == DiscKind::Data ? GetDataDiscType(GetCompilationMediaClass(type), DataFileSystem::IsoJoliet) : type;
    // The loop goes on after the match, because the entries that do not match must lose the mark
    // they may have had.
    for (const DiscTypeLook& look : kDiscTypeLooks) {
        m_window.CheckMenuItem(look.command, look.type == family);
        m_window.GetToolBar().SetItemChecked(look.command, look.type == family);
        if (look.type == family) {
            m_window.SetButtonText(kCommandBurn, look.burnCaption);
            m_window.SetMenuItemText(kCommandBurn, look.burnCaption);
            m_window.SetControlToolTip(kCommandBurn, look.burnTip, GetMainAccelerators());
        }
    }

    const auto fileSystem = size_t(GetDataFileSystem(type));
    // The number of the file system serves both as the position in the list and as the index of
    // its tip, so the two tables must stay in the same order.
    m_window.SelectPullDownItem(kFileSystemListId, int(fileSystem));
    m_window.SetControlToolTip(kFileSystemListId, kFileSystemTips[fileSystem]);
    m_window.SetControlToolTip(kCommandVideoSettings, type == CompilationType::VideoBluRay
                                                          ? "Select the video quality and framerate"
                                                          : "Select the TV System and quality of the DVD");
    m_window.SetStaticText(kOptionCaptionId, kOptionLists[size_t(kind)].caption);
    // Audio, video and data are kinds 0, 1 and 2 and have the tabs 1, 2 and 3; tab 0 belongs to
    // none of them.
    m_window.GetToolBar().SelectTab(int(kind) + 1);
}

// Sets all the states anew from the facts, without regard to what was shown before. It can thus be
// called after any change, in whatever order the changes came.
void MainControls::ShowStates(const WindowFacts& facts)
{
    for (const int id : GetConditionalControls())
        m_window.ShowControl(id, IsControlShown(id, facts));
    for (const int command : GetConditionalCommands()) {
        const bool available = IsCommandAvailable(command, facts);
        // One number names the command wherever it appears, so button, menu item and toolbar item
        // always get the same answer.
        m_window.EnableControl(command, available);
        m_window.EnableMenuItem(command, available);
        m_window.GetToolBar().SetItemEnabled(command, available);
    }
    const DiscKind kind = GetDiscKind(facts.type);
    MainMenu().EnableSubmenu(kNormalizeSubmenu, kind == DiscKind::Audio);
    // One selected title or more opens the submenu, but the chapter commands ask for exactly one:
    // with two selected they stay disabled.
    MainMenu().EnableSubmenu(kChaptersSubmenu, kind == DiscKind::Video && facts.selected > 0);

    // An audio CD does not count as written to an image, so even without a drive as target the
    // mark stays at the choice of a recorder.
    const bool toImage = !facts.targetIsDrive && facts.type != CompilationType::AudioCd;
    m_window.CheckMenuItem(kCommandWriteToImage, toImage);
    m_window.CheckMenuItem(kCommandSelectBurner, !toImage);
    m_window.SetButtonText(kCommandCreateMenu, facts.hasMenu ? "Edit Menu" : "Create Menu");
    m_buttons.SetCheckButtonState(kCommandPlay, facts.playing);
}

void MainControls::ShowFigures(const DiscFigures& figures)
{
    m_window.SetStaticText(kAvailableCaptionId, figures.availableCaption);
    // Set at each call, because the colour of an earlier warning would otherwise stay.
    m_window.SetStaticTextColor(kAvailableCaptionId, figures.isWarning ? kWarningColor : kBlack);
    m_window.SetStaticText(kAvailableFigureId, figures.available);
    m_window.SetStaticText(kUsedFigureId, figures.used);
    m_capacityBar.SetUsedFraction(figures.fraction);
}

// Borrows the controls of the available space for the time. ShowFigures() has to be called once
// playback ends to bring the space back.
void MainControls::ShowPlayTime(int64_t positionMs)
{
    m_window.SetStaticText(kAvailableCaptionId, "Play Time:");
    m_window.SetStaticTextColor(kAvailableCaptionId, kBlack);
    m_window.SetStaticText(kAvailableFigureId, FormatTimeHms(positionMs));
}

void MainControls::ShowNormalizeLevel(int level)
{
    // The menu commands must be numbered without gaps from kCommandNormalizeOff, in the order of
    // kNormalizeLevels. A level that is not in the table clears all the marks and leaves the list
    // at its last choice.
    for (int index = 0; index < int(std::size(kNormalizeLevels)); ++index) {
        m_window.CheckMenuItem(kCommandNormalizeOff + index, kNormalizeLevels[index] == level);
        if (kNormalizeLevels[index] == level)
            m_window.SelectPullDownItem(kNormalizeListId, index);
    }
}

} // namespace tolvane
