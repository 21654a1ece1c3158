/*
 * Fills one gallery page with the toolkit's standard controls, laid out at fixed positions in a
 * window of 720 by 520. OnInit builds it in groups, buttons, labels, inputs and values, and puts
 * the dialog buttons in place last. The groups share no state but the window, in which a control
 * is found by its number, so the numbers have to stay distinct: each group counts within its own
 * hundred. Two sample texts recur throughout, one with a tag and an ampersand, the other too long
 * for a line.
 */
#include "gallery_page.h"

#include "gui/widgets/native_control.h"
#include "gui/widgets/value_views.h"

namespace tolvane {
namespace {

// A control that takes its text as markup, or the ampersand as a mnemonic, won't show these six
// characters as they stand.
constexpr std::string_view kMarkup = "<b>a&b";
constexpr std::string_view kLongText = "A text that is too long for one line of its control, and so has to give way.";

class StandardControlsPage : public GalleryPage {
    void OnInit() override
    {
        AddButtons();
        AddLabels();
        AddInputs();
        AddValues();
        AddSeparator(kButtonSeparatorId, 0, 0, 0);
        AddHelpButton(0, 0);
        AddOkCancelButtons();
        // The separator, the help button and the OK and Cancel buttons were added without a useful
        // position, so this has to follow them. The size is the one that the gallery opens its
        // pages with.
        LayoutDialogButtons(0, 0, 720, 520);
    }

    void AddButtons()
    {
        AddGroupBox(100, "Buttons <b>a&b", 16, 12, 336, 216);
        AddPushButton(101, kMarkup, 28, 38, 96, 21);
        AddPushButton(102, "Disabled", 134, 38, 96, 21);
        EnableControl(102, false);
        AddButtonEx(103, "More", {}, 240, 38, 100, 21, true);
        AddButtonAt(104, "Left", {.textPosition = LButtonStyle::TextPosition::Left}, 28, 69, 96, 28);
        AddButtonAt(105, "", {}, 28, 101, 28, 28);
        AddButtonAt(106, "Below", {.textPosition = LButtonStyle::TextPosition::BelowImage}, 134, 69, 96, 60);
        // 105 has no text, so the picture is all it shows. The other two place their text to the
        // left of the picture and below it.
        for (const int id : {104, 105, 106})
            SetButtonImage(id, ImageId::Help);
        AddButtonAt(107, "Pressed", {.isCheckButton = true}, 240, 69, 100, 28);
        AddCheckBox(108, kMarkup, 28, 140, 100, 21);
        AddCheckBox(109, kLongText, 28, 166, 190, 55);
        AddRadioButton(110, "One", 240, 140, 100, 21);
        AddRadioButton(111, kMarkup, 240, 166, 100, 21);
        // One button of each kind that can be checked. Of the two radio buttons only 110 is set.
        for (const int id : {107, 108, 110})
            SetButtonCheck(id, true);
    }

    void AddLabels()
    {
        using Ellipsis = LStaticTextFlags::Ellipsis;
        AddGroupBox(200, "Labels", 368, 12, 336, 216);
        AddStaticTextAt(201, kMarkup, {}, 380, 38, 100, 21);
        AddStaticTextAt(202, "Centred", {.alignment = LTextAlignment::Centre}, 486, 38, 100, 21);
        SetStaticTextColors(202, kWhite, {40, 90, 160});
        AddStaticTextAt(203, "Right", {.alignment = LTextAlignment::Right}, 592, 38, 100, 21);
        EnableControl(203, false);
        AddStaticTextAt(204, kLongText, {Ellipsis::Middle}, 380, 64, 312, 21);
        AddStaticTextAt(205, kLongText, {Ellipsis::End}, 380, 90, 312, 21);
        // The height is measured for a width of 200, the same as that of the control. If one
        // changes the other must too, or lines are cut off or space is left over.
        AddStaticTextAt(206, kLongText, {}, 380, 116, 200, GetWrappedTextHeight(kLongText, 200));
        AddImageControl(207, ImageId::Application, 612, 126, 80, 80);
        AddHyperlinkURLAt(208, kMarkup, "", 380, 196, 100);
    }

    void AddInputs()
    {
        AddTextInput(301, {}, 16, 240, 160);
        SetInputPrompt(301, "Search");
        AddTextInput(302, {.password = true}, 192, 240, 160);
        SetItemText(302, "secret");
        AddPullDownList(303, 16, 272, 160, 21);
        // The items have to be there before one of them can be selected, and the same goes for the
        // combo box below.
        AddPullDownItems(303, {kMarkup, kLongText});
        SelectPullDownItem(303, 0);
        SetControlToolTip(303, kMarkup);
        AddComboBox(304, 192, 272, 160);
        AddComboBoxItems(304, {kMarkup, "320"});
        SelectComboBoxItem(304, 0);
        AddUpDownInput(305, {}, 16, 304, 80);
        // The range comes before the value, so that 4 is set when 1 to 10 already applies.
        SetUpDownRange(305, 1, 10);
        SetUpDownValue(305, 4);
        AddControl<LNativeDateTime>(*this, 307, {192, 304, 160, 22});
        AddEditViewAt(308, {.border = true, .verticalScroll = true}, 16, 338, 336, 112);
        SetItemText(308, std::string(kMarkup) + "\n" + std::string(kLongText));
    }

    // The controls belong to the page and not to a tab. They merely lie within the area of the tab
    // view, which spans 368 to 704 across and 240 to 450 down.
    void AddValues()
    {
        AddTabViewAt(400, 368, 240, 336, 210);
        InsertTab(400, {"Values", kMarkup});
        AddTrackBar(401);
        // The track bar is added without a position, so it is moved into place in a second step.
        MoveControl(401, 380, 280, 312, 24);
        SetTrackBarPos(401, 30);
        AddControl<LNativeVolumeSlider>(*this, 402, {380, 314, 312, 23}, 402, ImageId::Help, ImageId::Help);
        AddProgressBar(403, 380, 352, 312);
        SetProgress(403, 0.5);
        AddProgressBar(404, 380, 382, 312);
        StartProgressIndeterminate(404);
        AddControl<LNativeScrollBar>(*this, 405, {380, 414, 312, 15}, Qt::Horizontal);
    }
};

const RegisterGalleryPage<StandardControlsPage> g_page("standard-controls");

} // namespace
} // namespace tolvane
