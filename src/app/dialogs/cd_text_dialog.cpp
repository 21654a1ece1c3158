/*
 * Lets the user edit the album and track texts of an audio CD. The dialog edits its own copies of
 * the tracks, and EditCdText writes them back to the compilation only after a confirmed run. The
 * settings are shared by reference instead: the CD-TEXT tick is saved as soon as it changes, so
 * Cancel does not take it back. Album texts travel a third way, from OnOK into the application
 * settings.
 */
#include "app/dialogs/cd_text_dialog.h"

#include "app/app_settings.h"
#include "app/dialogs/standard_dialog.h"
#include "base/path.h"
#include "base/time_text.h"

namespace tolvane {
namespace {

// UpdateControls walks the numbers from kAlbumGroup to kLength, so a control numbered within that
// range is greyed out together with CD-TEXT, and one outside it is not. kSelectionChanged is a
// command, not a control, and lies well above the range.
enum ControlId {
    kPicture = 104,
    kEnable = 105,
    kModeNote = 106,
    kSupportNote = 108,
    kSeparator = 109,
    kAlbumGroup = 110,
    kAlbumTitleCaption = 113,
    kAlbumTitle = 114,
    kAlbumArtistCaption = 116,
    kAlbumArtist = 117,
    kTrackGroup = 118,
    kTrackHint = 119,
    kTracks = 120,
    kFileNameCaption = 123,
    kFileName = 124,
    kPlayOrderCaption = 126,
    kPlayOrder = 127,
    kLengthCaption = 129,
    kLength = 130,
    kSelectionChanged = 3000,
};

// The order must match the column definitions and the row texts in OnInit.
enum Column { kFileColumn, kTitleColumn, kArtistColumn, kColumnCount };

// Works on copies of the tracks.
class CdTextDialog final : public StandardDialog, private LListViewExtColumnHandler {
public:
    CdTextDialog(Messages& messages, std::vector<TrackItem> tracks, AlbumText album, LDiskBurnSettings& settings)
        : StandardDialog({.title = "CD-TEXT Details", .width = 800, .height = 621, .helpTopic = "cdtext"}),
          m_messages(messages), m_tracks(std::move(tracks)), m_album(std::move(album)), m_settings(settings)
    {}

    const std::vector<TrackItem>& Tracks() const { return m_tracks; }

private:
    void CreateControls() override
    {
        constexpr int kTextLeft = 104;
        AddImageControl(kPicture, ImageId::CdTextLarge, kLeft, 14, 0, 0);
        AddCheckBox(kEnable, "Enable CD-TEXT", kTextLeft, 14, WidthFrom(kTextLeft), kLineHeight);
        AddLabel(kModeNote,
                 "CD-TEXT is only available when you burn your Audio CD in Session At Once mode.  Please enable this "
                 "option before burning your Audio CD.",
                 kTextLeft, 40, WidthFrom(kTextLeft), 44);
        AddLabel(kSupportNote,
                 "CD-TEXT is not supported by all software media players or CD-players.  See help for more "
                 "information.",
                 kTextLeft, 90, WidthFrom(kTextLeft), 44);
        AddSeparator(kSeparator, kLeft, 140, WidthFrom(kLeft));

        AddGroupBox(kAlbumGroup, "Album", kLeft, 156, WidthFrom(kLeft), 94);
        AddAlbumField(kAlbumTitleCaption, "Title:", kAlbumTitle, 182, 70, m_album.title);
        AddAlbumField(kAlbumArtistCaption, "Artist:", kAlbumArtist, 214, 160, m_album.artist);

        const int rowWidth = WidthFrom(kGroupLeft, kGroupLeft);
        AddGroupBox(kTrackGroup, "Track Details", kLeft, 260, WidthFrom(kLeft), 314);
        AddLabel(kTrackHint, "Click the Title or Artist text to edit:", kGroupLeft, 286, rowWidth);
        AddListView(kTracks, {.singleSelection = true}, kGroupLeft, 312, rowWidth, 170);
        AddDetail(kFileNameCaption, "File Name:", kFileName, 492);
        AddDetail(kPlayOrderCaption, "Play Order:", kPlayOrder, 518);
        AddDetail(kLengthCaption, "Track Length:", kLength, 544);
    }

    // An empty album text appears as "Untitled". OnOK reads the field back, so that word is stored
    // as the title or artist unless the user replaces it.
    void AddAlbumField(int captionId, std::string_view caption, int id, int y, size_t limit, std::string_view text)
    {
        AddLabel(captionId, caption, kGroupLeft, y, 160);
        AddTextInput(id, {}, kValueLeft, y, WidthFrom(kValueLeft, kGroupLeft));
        SetTextLimit(id, limit);
        SetItemText(id, text.empty() ? "Untitled" : text);
    }

    void AddDetail(int captionId, std::string_view caption, int id, int y)
    {
        AddLabel(captionId, caption, kGroupLeft, y, 160);
        AddStaticTextAt(id, "", {.ellipsis = LStaticTextFlags::Ellipsis::Middle}, kValueLeft, y,
                        WidthFrom(kValueLeft, kGroupLeft), kLineHeight);
    }

    void OnInit() override
    {
        SetButtonCheck(kEnable, m_album.cdText);
        // Only the title and artist columns are registered as editable, which is why OnCellEditEnd
        // can treat a column other than the title as the artist.
        SetListViewColumnsWithHandlers(
            kTracks, {{"File Name", 20}, {"Title", 26}, {"Artist", 30}}, *this,
            {{kTitleColumn, LVColumnKind::Editable}, {kArtistColumn, LVColumnKind::Editable}});
        ResizeListViewColumns(kTracks, kColumnCount, kTitleColumn, CharsWide(26));
        SetListSelectionCommand(kTracks, kSelectionChanged);
        // Rows are added in the order of m_tracks. OnCellEditEnd and ShowTrackDetails use the row
        // number as an index into that vector, so the two must stay in step.
        for (const TrackItem& item : m_tracks)
            AddListRowTexts(kTracks, {GetFileTitle(item.track.path), item.track.title, item.track.performer});
    }

    void UpdateControls() override
    {
        // The loop also passes numbers that no control here bears, such as 111 and 112.
        for (int id = kAlbumGroup; id <= kLength; ++id)
            EnableControl(id, IsChecked(kEnable));
    }

    void OnCommand(int command, intptr_t extra) override
    {
        if (command == kSelectionChanged) {
            ShowTrackDetails();
        } else if (command == kEnable) {
            m_settings.cdText = IsChecked(kEnable);
            m_settings.Save();
        } else {
            StandardDialog::OnCommand(command, extra);
        }
    }

    // The cut text is put back into the cell, so the list shows what was really kept. Spaces at
    // the ends remain until EditCdText trims them.
    void OnCellEditEnd(int, int row, int column, const std::string& text) override
    {
        LAudioCDTrack& track = m_tracks[size_t(row)].track;
        std::string& field = column == kTitleColumn ? track.title : track.performer;
        field = CutUtf8(text);
        SetListItemText(kTracks, row, column, field);
    }

    bool OnOK() override
    {
        // What the user confirms here is stored for every disc that brings no album of its own.
        kAlbumTitleSetting.Set(Trim(GetItemText(kAlbumTitle)));
        kAlbumArtistSetting.Set(Trim(GetItemText(kAlbumArtist)));
        // Saved before the question below, so the CD-TEXT choice is stored whatever the user
        // answers there.
        m_settings.cdText = IsChecked(kEnable);
        m_settings.Save();
        if (m_settings.cdText && !m_settings.sessionAtOnce) {
            // The tick box works directly on sessionAtOnce, which is false at this point, so it
            // starts cleared. Ticking it turns the mode on and the second Save stores that. The
            // answer itself is ignored: the dialog closes even if the mode stays off.
            m_messages.Ask({"Please enable Session At Once prior to burning your Audio CD to support CD-TEXT"},
                           "Enable Session At Once mode now", m_settings.sessionAtOnce);
            m_settings.Save();
        }
        return true;
    }

    void ShowTrackDetails()
    {
        // A negative row means that no track is selected; the details of the last one shown then
        // stay in place.
        const int row = GetListSelectedRow(kTracks);
        if (row < 0)
            return;
        const TrackItem& item = m_tracks[size_t(row)];
        SetStaticText(kFileName, GetFileName(item.track.path));
        // Play order counts from 1, so row 0 shows "1".
        SetStaticText(kPlayOrder, IntToString(row + 1));
        SetStaticText(kLength, FormatTimeHms(item.durationMs));
    }

    static constexpr int kValueLeft = 196;

    Messages& m_messages;
    std::vector<TrackItem> m_tracks;
    AlbumText m_album;
    LDiskBurnSettings& m_settings;
};

} // namespace

// Returns false after a cancel, with the compilation untouched, although the settings may already
// hold a changed CD-TEXT tick.
bool EditCdText(Messages& messages, Compilation& compilation, LDiskBurnSettings& settings)
{
    CdTextDialog dialog(messages, compilation.Tracks(), compilation.Album(), settings);
    if (!dialog.Run(messages.Parent()))
        return false;
    // Drops the compilation's own album, so that the texts just stored by OnOK apply to it.
    compilation.SetAlbum(std::nullopt);

    size_t row = 0;
    // Each item is copied, because the dialog gives out its tracks as const. A title of "  Intro "
    // becomes "Intro" and also renames the item, while a title of blanks only is stored empty and
    // leaves the old name.
    for (TrackItem item : dialog.Tracks()) {
        item.track.title = std::string(Trim(item.track.title));
        item.track.performer = std::string(Trim(item.track.performer));
        if (!item.track.title.empty())
            item.name = item.track.title;
        // Replacing by position relies on the dialog keeping the number and order of the tracks,
        // which it does: it changes only their texts.
        compilation.ReplaceTrack(row++, std::move(item));
    }
    // Set after each confirmed run, even if no text was changed.
    compilation.SetModified(true);
    return true;
}

} // namespace tolvane
