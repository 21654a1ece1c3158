// A window with a menu bar that keeps its placement, and the dialogs that it opens.
#include "gallery_page.h"

#include "base/format.h"
#include "gui/core/main_menu.h"
#include "gui/core/message_box.h"
#include "gui/core/optional_message_dialog.h"
#include "gui/core/progress_window.h"
#include "gui/core/toolbar.h"

namespace tolvane {
namespace {

// Commands and control ids share one enumeration, because kNote is sent as a command by the field
// kName. The commands run from 1 to 6 and the controls from 100 to 104, so neither can be taken
// for the other in OnCommand.
enum Id { kBurn = 1, kForm, kQuestion, kChoice, kProgress, kSleep, kGroup = 100, kLabel, kName, kNote, kOption };

// The rows are read in order: those between a BeginSubmenu and the next kEndSubmenu form one menu.
// The ids are those of the keys and the tools, so one branch in OnCommand serves all three.
constexpr MenuTableRow kMenus[] = {
    BeginSubmenu("Disc"),
    {kBurn, "Burn"},
    kEndSubmenu,
    BeginSubmenu("Dialogs"),
    {kForm, "Form..."},
    {kQuestion, "Question..."},
    {kChoice, "Choice..."},
    kMenuSeparator,
    {kProgress, "<b>a&&b Progress..."},
    kEndSubmenu,
};

// Used twice, when the menu is built and again in OnAcceleratorKey, so a shortcut changed here
// changes in both.
constexpr Accelerator kKeys[] = {
    {kKeyCommand | 'X', kBurn}, {FunctionKey(2), kForm},     {FunctionKey(3), kQuestion},
    {FunctionKey(4), kChoice},  {FunctionKey(5), kProgress},
};

constexpr ToolBarItem kTools[] = {
    {ToolBarItemKind::Button, kForm, ImageId::Application, "Form"},
    {ToolBarItemKind::Split, kQuestion, ImageId::Help, "Question"},
    {ToolBarItemKind::DropDown, kChoice, ImageId::Help, "<b>a&b"},
};

// Builds the same rows for the page and for the form, which is why it takes the window and its
// layout table as parameters. The controls are created without a useful size, and the table places
// them.
void AddNameRows(LWindow& window, LGUILayoutTable& body)
{
    window.AddGroupBox(kGroup, "Disc", 0, 0, 0, 0);
    window.AddStaticText(kLabel, "Name:");
    window.AddTextInputDefault(kName);
    window.AddCheckBoxDefault(kOption, "Verify after burning");

    LGUILayoutControlTable& group = body.AddControlTable(kGroup);
    group.AddSpacerRow();
    // The label is exactly as wide as its text, which can be measured only because the control
    // already exists. The field is at least 30 characters wide and takes the space that is left.
    group.AddControlPairRow(
        kLabel, {.minWidth = window.GetStaticTextWidth(kLabel), .minHeight = kLineHeight, .alignY = CellAlign::Center},
        kName, {.minWidth = CharsWide(30), .minHeight = kLineHeight + 2, .weightX = kFullWeight}, kLeastDetail);
    group.AddSpacerRow();
    group.AddControlRow(kOption, {.minHeight = kLineHeight, .weightX = kFullWeight});
    group.Finish();
}

// Refuses to be cancelled.
class StubbornForm : public LDialogWindow {
    void OnInit() override
    {
        // The field sends kNote when editing ends, and OnCommand then stores the text.
        SetControlCommand(kName, CommandKey::EndEditing, kNote);
        SetDefaultControl(kName);
    }

    void OnActivate() override { GalleryPage::Report("form active"); }
    void OnHelp() override { GalleryPage::Report("help form"); }

    // Stores the text at the end of editing only, so OnOK reports what was committed and not what
    // the field holds at that moment. Without a commit it reports an empty name.
    void OnCommand(int command, intptr_t extra) override
    {
        if (command == kNote)
            m_committed = GetItemText(kName);
        LDialogWindow::OnCommand(command, extra);
    }

    bool OnOK() override
    {
        GalleryPage::Report("accepted " + m_committed);
        return true;
    }

    bool OnCancel() override
    {
        GalleryPage::Report("refused");
        return false;
    }

    std::string m_committed;
};

// The form's template calls this to create the controls. The unnamed parameters belong to the
// signature, and the layout makes them unnecessary here.
void AddFormControls(LDialogWindow& window, int, int, bool)
{
    AddNameRows(window, window.GetLayout().BuildDialogFrame());
    window.AddHelpButton(0, 0);
    window.AddOkCancelButtons();
}

// A job that reports progress until it is stopped. It begins a quarter of the way in, at step 1500
// of 6000, so the bar starts at 0.25 and 4500 steps remain.
TaskResult CountSlowly(LTaskContext& task)
{
    constexpr int kSteps = 6000;
    task.SetStatusText("Writing track 1 of 12");
    task.SetStatusText("<b>a&b, with a name that is a good deal too long for this line.wav", 1);
    GalleryPage::Report("working");
    for (int step = kSteps / 4; step < kSteps; ++step) {
        // Without the cast the division would be one of integers, and 0 for every step of the
        // loop.
        task.SetProgress(static_cast<double>(step) / kSteps);
        // The wait sets the pace and also notices a request to stop, so a cancelled job ends
        // within one step.
        if (task.WaitForStop(50))
            return TaskResult::Cancelled;
    }
    return TaskResult::Done;
}

class WindowsPage : public GalleryPage {
    void OnInit() override
    {
        // The menu is built first and installed in the window afterwards.
        MainMenu().BuildFromTable(kMenus, kKeys);
        MainMenuInstall(*this);
        // The Question button has two parts: the button sends kQuestion, and its arrow sends
        // kChoice.
        LToolBar(*this, kTools).SetDropDownCommand(kQuestion, kChoice);
        AddNameRows(*this, GetLayout().BuildDialogFrame());
        SetDefaultControl(kName);
        // OnCommand has no branch for kSleep, so it reaches the base class, which prints its
        // number. The same happens to kBurn.
        SetSleepCommand(kSleep);
        // The name has to match the one in OnDestroy, or the placement saved there is not found
        // here.
        RestorePlacement("Gallery", {520, 260}, {200, 200});
    }

    void OnDestroy() override
    {
        // The field is read before the window is gone, while its text can still be fetched.
        Report("name " + GetItemText(kName));
        SavePlacement("Gallery");
    }

    bool OnAcceleratorKey(LKey key) override { return HandleAcceleratorKey(*this, key, kKeys); }
    void OnHelp() override { Report("help page"); }

    // The four dialog commands print a result in place of their number, and only the rest go to
    // the base class. The dialogs are modal, so each line appears once its dialog has closed.
    void OnCommand(int command, intptr_t extra) override
    {
        if (command == kForm)
            Report(FormatString("form %d",
                                int{StubbornForm().DoModalFromTemplate(this, {"Form", 0, 0, AddFormControls})}));
        else if (command == kQuestion)
            Report(FormatString("question %d", AskQuestion()));
        else if (command == kChoice)
            Report(FormatString("choice %d", OfferChoice()));
        else if (command == kProgress)
            Report(FormatString("job %d",
                                static_cast<int>(LTimedProgressWindow("Burning", "").RunModal(this, CountSlowly))));
        else
            GalleryPage::OnCommand(command, extra);
    }

    int AskQuestion()
    {
        LMessageBox box(this, "The compilation \"<b>a&b\" has changes that will be lost unless you save them.",
                        "Save the changes?");
        box.buttons = {"Save", "Cancel", "Don't Save"};
        box.escapeButton = 2;
        box.style = AlertStyle::Warning;
        box.suppressionTitle = "Do not ask again";
        return box.Run();
    }

    int OfferChoice()
    {
        // The result is a number, printed by OnCommand. The two choices carry the numbers 1 and 2.
        LOptionalMessageDialog dialog(this, "Choice", "The disc is not empty",
                                      "What is on it now can be erased, or kept beside the new files.",
                                      {{1, "Erase the disc", "Everything on it is lost."},
                                       {2, "Add to the disc", "The files go into a new session."}},
                                      2);
        dialog.showCheckBox = true;
        return dialog.DoModal();
    }
};

const RegisterGalleryPage<WindowsPage> g_page("windows");

} // namespace
} // namespace tolvane
