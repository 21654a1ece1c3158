/*
 * Lets the user pick a menu template, edit its captions, alignment and background, and leaf
 * through the resulting pages. The selected template in m_panel holds the settings, while
 * m_manager holds the pages built from it, which ShowPreview renders. Most edits go through Edit,
 * which rebuilds all pages and undoes a change that cannot be built; caption typing takes the
 * shorter way of ApplyCaption, straight into the existing pages. Nothing is saved before OnOK.
 */
#include "app/video/menus/menu_template_dialog.h"

#include "authoring/menus/template_store.h"
#include "base/folders.h"
#include "base/settings.h"
#include "gui/controls/file_panels.h"

namespace tolvane {
namespace {

constexpr TextSetting kBackgroundFolderSetting{"Settings", "ImageDir"};
constexpr MenuCaption kCaptions[] = {MenuCaption::Title, MenuCaption::Subtitle};

int FieldOf(MenuCaption caption)
{
    return caption == MenuCaption::Title ? MenuTemplateDialog::kTitle : MenuTemplateDialog::kSubtitle;
}

} // namespace

// If the current template folder already holds a loadable template, the captions count as edited
// from the outset, so they can carry over to another template.
MenuTemplateDialog::MenuTemplateDialog(LMovieManager& manager)
    : StandardDialog({"Disc Menu Creator", kWidth, 701, "menucreation", "Save Menu"}), m_manager(manager),
      m_captionsEdited(MenuTemplate(GetCurrentTemplateFolder()).IsLoaded())
{}

void MenuTemplateDialog::UpdateControls()
{
    const MenuTemplate* selected = m_panel.GetSelected();
    const bool editable = selected && selected->GetType() != 0 && CountMenuPages(m_manager) > 0;
    // Goes by number: any id placed between these two is switched along with the rest.
    for (int id = kTitleLabel; id <= kChooseBackground; ++id)
        EnableControl(id, editable);

    // The pages that were built, which a DVD may hold to fewer rows than the template asks.
    const bool paged = editable && selected->GetMenuType() == MenuType::TitleList && CountMenuPages(m_manager) > 1;
    for (const int id : {kPageLabel, kPreviousPage, kNextPage})
        EnableControl(id, paged);
    // Needs only a selection; whether the template can be saved shows in OnOK.
    EnableControl(kCommandOk, selected != nullptr);
}

void MenuTemplateDialog::OnCommand(int command, intptr_t extra)
{
    const auto align = [this](TextPlacement placement) {
        Edit([=](MenuTemplate& source) { SetMenuCaptionPlacement(source, placement); });
    };
    switch (command) {
    case TemplatesPanel::kTemplateSelected:
        return OnTemplateSelected();
    case kTitleEdited:
        return OnCaptionEdited(MenuCaption::Title);
    case kSubtitleEdited:
        return OnCaptionEdited(MenuCaption::Subtitle);
    case kAlignLeft:
        return align(TextPlacement::Left);
    case kAlignCentre:
        return align(TextPlacement::Top);
    case kAlignRight:
        return align(TextPlacement::Right);
    case kPreviousPage:
        return TurnPage(-1);
    case kNextPage:
        return TurnPage(1);
    case kFitNone:
    case kFitCrop:
    case kFitLetterbox:
    case kFitStretch:
        // The four fit ids have to be consecutive and in the order of BackgroundMode. ShowPreview
        // relies on the same order when it checks the button.
        return Edit([=](MenuTemplate& source) { SetMenuBackgroundMode(source, BackgroundMode(command - kFitNone)); });
    case kChooseBackground:
        return ChooseBackground();
    default:
        StandardDialog::OnCommand(command, extra);
    }
}

bool MenuTemplateDialog::OnOK()
{
    const MenuTemplate* selected = m_panel.GetSelected();
    // On failure the dialog stays open, so the user can pick another template or free some space.
    if (selected && selected->SaveCurrent(m_manager))
        return true;
    ErrorBox("The menu could not be saved. Please pick a different template, or make room in " +
                 GetCurrentTemplateFolder(),
             "Template Error");
    return false;
}

void MenuTemplateDialog::OnTemplateSelected()
{
    m_page = 0;
    const TemplateOutcome built = BuildPreviewPages();
    const MenuTemplate* selected = m_panel.GetSelected();
    // The failed build left no pages, so ShowPreview puts up the placeholder in place of the
    // previous template's page.
    if (selected && !built) {
        ShowPreview();
        return ReportTemplateError(built);
    }

    // Edited captions move into the new template; otherwise the fields take the template's own.
    // The fields are also filled as long as m_captionsShown is false, that is, when the template
    // they were last filled from had no title: their text is then nothing to carry over.
    if (selected && m_captionsEdited && m_captionsShown) {
        for (const MenuCaption caption : kCaptions)
            ApplyCaption(caption);
    } else if (selected) {
        for (const MenuCaption caption : kCaptions)
            ShowCaption(caption, GetMenuCaption(*selected, caption).value_or(""));
        m_captionsShown = GetMenuCaption(*selected, MenuCaption::Title).has_value();
    }
    ShowPreview();
}

void MenuTemplateDialog::OnCaptionEdited(MenuCaption caption)
{
    // The change came from ShowCaption and not from the user. Going on would mark the captions as
    // edited and apply them again.
    if (m_showingCaption)
        return;
    m_captionsEdited = true;
    ApplyCaption(caption);
    ShowPreview();
}

// Takes what fits of the field's text into the template and its pages. Building those anew would decode the background,
// which may be a large photograph, at every key.
void MenuTemplateDialog::ApplyCaption(MenuCaption caption)
{
    // The first page is the measure for what fits; without one there is nothing to fit the text
    // to.
    const DvdMenuPgc* page = GetMenuPageByIndex(m_manager, 0);
    if (!page)
        return;
    const std::string text = FitMenuCaption(*page, caption, GetItemText(FieldOf(caption)));
    // Puts the fitted text back into the field, so that the field, the template and the pages
    // agree.
    ShowCaption(caption, text);
    SetMenuCaption(*m_panel.GetSelected(), caption, text);
    // A template that has no such caption still gives none after the call above, and then the
    // pages are left alone too.
    if (GetMenuCaption(*m_panel.GetSelected(), caption))
        SetMenuCaption(m_manager, caption, text);
}

void MenuTemplateDialog::ShowCaption(MenuCaption caption, std::string_view text)
{
    // Text that fits as typed is not written back, which spares the field a rewrite at every key.
    if (GetItemText(FieldOf(caption)) == text)
        return;
    m_showingCaption = true;
    SetItemText(FieldOf(caption), text);
    m_showingCaption = false;
}

void MenuTemplateDialog::ChooseBackground()
{
    FilePanel panel{.title = "Select a new background image for the menu",
                    .folder = kBackgroundFolderSetting.Get(),
                    .filter = {{"Supported Image Files", "*.jpg;*.jpeg;*.jpe;*.jfif;*.jif;*.png"}},
                    .defaultExtension = "jpg"};
    if (panel.folder.empty())
        panel.folder = GetPicturesFolder();
    const std::optional<std::string> path = ShowOpenFileDialog(this, panel);
    if (!path)
        return;
    // Remembered even if the image then turns out to be unusable and Edit takes the change back.
    kBackgroundFolderSetting.Set(panel.folder);
    Edit([&](MenuTemplate& source) { SetMenuBackgroundFile(source, *path); });
}

void MenuTemplateDialog::TurnPage(int step)
{
    // The lookup is the range check: m_page moves only to a page that exists.
    if (GetMenuPageByIndex(m_manager, m_page + step)) {
        m_page += step;
        ShowPreview();
    }
}

// Applies a change to the selected template as a trial. If the pages cannot be built from it, the
// copy made beforehand is put back and the pages are built from that again. The message gives the
// reason of the first failure, not the outcome of the second build. A change made past this method
// would have no such way back.
void MenuTemplateDialog::Edit(const std::function<void(MenuTemplate&)>& change)
{
    MenuTemplate* selected = m_panel.GetSelected();
    if (!selected)
        return;
    MenuTemplate before = *selected;
    change(*selected);
    const TemplateOutcome built = BuildPreviewPages();
    if (built)
        return ShowPreview();
    *selected = std::move(before);
    (void)BuildPreviewPages();
    ReportTemplateError(built);
}

// Leaves m_manager with either a full set of pages or none: the old ones go first, and those of a
// build that failed halfway are deleted as well. UpdateControls relies on this when it takes a
// page count above 0 as leave to edit.
TemplateOutcome MenuTemplateDialog::BuildPreviewPages()
{
    m_manager.DeleteMenuPages();
    const MenuTemplate* selected = m_panel.GetSelected();
    if (!selected)
        return TemplateOutcome::Failure("no template is chosen");
    TemplateOutcome built = selected->BuildPages(m_manager, true);
    if (!built)
        m_manager.DeleteMenuPages();
    return built;
}

void MenuTemplateDialog::ShowPreview()
{
    // The placeholder stays when there is no page at m_page, as after a failed build.
    LGuiImage image(ImageId::MenuPlaceholder);
    if (const DvdMenuPgc* page = GetMenuPageByIndex(m_manager, m_page)) {
        LImageBuffer picture;
        page->Render(picture, m_manager.settingsSection);
        image.SetFromImageBuffer(picture, true);
        SetButtonCheck(kFitNone + int(page->GetBackgroundMode()), true);
    }
    m_preview.SetImage(image);
}

void MenuTemplateDialog::ReportTemplateError(const TemplateOutcome& outcome)
{
    ErrorBox(
        FormatString("Could not generate menu preview: %s. Please pick a different template", outcome.GetProblem()),
        "Template Error");
}

} // namespace tolvane
