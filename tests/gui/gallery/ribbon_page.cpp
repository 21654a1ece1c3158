// The tabbed toolbar, capacity bars, command links and the status bar, as a main window would have them.
#include "gallery_page.h"

#include "gui/controls/capacity_bar.h"
#include "gui/controls/file_panels.h"
#include "gui/controls/status_bar.h"
#include "gui/controls/tabbed_toolbar.h"
#include "gui/core/drag_drop.h"

namespace tolvane {
namespace {

using Kind = ToolBarItem::Kind;

// The bars take the ids from kFirstBar upwards, 10 to 12 for three fillings. An eleventh bar would
// collide with kAudioLink at 20.
enum {
    kToolBar = 1,
    kFirstBar = 10,
    kAudioLink = 20,
    kDataLink,
    kAddFiles = 100,
    kAddFolder,
    kRemove,
    kLevel,
    kSaveImage,
    kEject
};

// The order matters beyond the first tab, because the other tabs cut their buttons out of this
// array by position.
constexpr ToolBarItem kAudioButtons[] = {
    {Kind::Button, kAddFiles, ImageId::AddFiles, "Add File(s)", "Add files to the disc"},
    {Kind::Split, kAddFolder, ImageId::AddFolder, "Add Folder", "Add a folder"},
    {Kind::Button, kRemove, ImageId::Remove, "Remove", "Remove the selected files"},
    {Kind::Separator},
    {Kind::Check, kLevel, ImageId::Normalize, "Normalize", "Level the volume"},
    {Kind::Button, kSaveImage, ImageId::CreateIso, "Save Image", "Save a disc image"},
    {Kind::DropDown, kEject, ImageId::EjectDisc, "Eject", "Open a tray"},
};
// Video gets the first three entries, up to Remove, and the last tab gets the final two, Save
// Image and Eject. An entry inserted at either end of the array shifts what these tabs show.
constexpr LTabbedToolBarTabDef kTabs[] = {
    {4000, "Audio", kAudioButtons},
    {4001, "Video", std::span(kAudioButtons).first(3)},
    {4002, "Data & ISO", std::span(kAudioButtons).last(2)},
};
constexpr Accelerator kShortcuts[] = {{kKeyCommand | 'I', kAddFiles}};
// An empty bar, one that is partly full and one filled 5 percent beyond its capacity.
constexpr double kFillings[] = {0, 0.6, 1.05};

class RibbonPage : public GalleryPage, LDragDropHandler {
    void OnInit() override
    {
        m_toolBar.AttachToWindow(*this, kTabs, kShortcuts, kToolBar);
        m_toolBar.SetItemEnabled(kRemove, false);
        m_toolBar.SetItemChecked(kLevel, true);
        // The tops of the bars come out at 110, 140 and 170. Each control has to be added before
        // the bar object with the same id can attach to it.
        for (int index = 0; index < std::ssize(kFillings); ++index) {
            AddScrollPaintControl(kFirstBar + index, {}, {16, 110 + 30 * index, 440, 18});
            m_bars[index].Attach(*this, kFirstBar + index);
            m_bars[index].SetUsedFraction(kFillings[index]);
        }
        m_bars[1].TakeFocus();

        AddCommandLinkButton(kAudioLink, "Burn an &audio CD", "Plays in any CD player.");
        // The label holds a tag and a doubled ampersand, which show whether the text is taken as
        // markup.
        AddCommandLinkButton(kDataLink, "Burn a data disc <b>a&&b",
                             "Keeps files and folders as they are, for a computer to read. This note is long enough to "
                             "need a second line.");
        // The heights are asked for and not fixed, since the long note can make the second link
        // taller than the first.
        int y = 210;
        for (const int id : {kAudioLink, kDataLink}) {
            MoveControl(id, 16, y, 540, GetCommandLinkButtonSize(id).height);
            y += GetCommandLinkButtonSize(id).height + kRowGap;
        }

        // The parts are set before anything refers to them by index. The first is 200 wide and the
        // second takes what is left.
        m_statusBar.Create(*this);
        m_statusBar.SetParts(std::array{200, LStatusBar::kRestOfBar});
        m_statusBar.SetPartText("A first part whose text is too long to fit", 0);
        m_statusBar.SetPartText("Ready", 1);
        m_statusBar.GetParts()[1].image = LGuiImage(ImageId::AudioCd);
        // From here on, files dropped on the page arrive in OnDropFiles.
        LDragDropHandler::Attach(*this);
    }

    // Only the toolbar and the bottom bar follow the size of the window. The capacity bars and
    // links stay where OnInit put them.
    void ArrangeLayout(const PixelRect&) override
    {
        m_toolBar.Layout(0, GetClientSize().width);
        LayoutBottomBar(GetClientSize().width, GetClientSize().height);
    }

    void OnCommand(int command, intptr_t extra) override
    {
        // The base class goes first, so the command is printed before a dialog opens and blocks.
        GalleryPage::OnCommand(command, extra);
        // Both file dialogs share this description, which is built anew for every command.
        FilePanel panel{.title = "Choose",
                        .filter = {{"ISO Image (*.iso,*.img)", "*.iso;*.img"}, {"All Files", "*.*"}},
                        .defaultExtension = "iso"};
        // Chosen files take the same path as dropped ones, and an empty choice prints nothing.
        if (command == kAddFiles)
            OnDropFiles(ShowOpenFilesOrFoldersDialog(this, panel));
        else if (command == kSaveImage)
            Report("save " + ShowSaveFileDialog(this, panel).value_or("nothing"));
        else if (command == kCommandHideShareIcons)
            m_toolBar.HideShareIcons();
        else if (command == kCommandShowShareIcons)
            m_toolBar.ShowShareIcons();
    }

    void OnDropFiles(const DraggedFileList& paths) override
    {
        for (const std::string& path : paths)
            Report("file " + path);
    }

    LTabbedToolBar m_toolBar;
    // Sized from kFillings, so that the loop in OnInit can use one index for both arrays.
    LCapacityBar m_bars[std::size(kFillings)];
    LStatusBar m_statusBar;
};

const RegisterGalleryPage<RibbonPage> g_page("ribbon");

} // namespace
} // namespace tolvane
