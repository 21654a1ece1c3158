/*
 * Carries out the commands of a video disc and keeps the aspect ratio list in step with the stored
 * output settings. The handler returns false both for a disc of another kind and for a command it
 * doesn't know, and true once it has acted. The aspect functions load the settings afresh for the
 * present disc type, so the dialog holds no copy.
 */
#include "app/compilation/external_editors.h"
#include "app/compilation/video_titles.h"
#include "app/mainwindow/main_dialog.h"
#include "app/video/video_commands.h"
#include "video/output/video_output_settings.h"

namespace tolvane {

bool MainDialog::HandleVideoCommand(int command)
{
    if (m_compilation.Kind() != DiscKind::Video)
        return false;
    const std::optional<size_t> row = m_views.list.FirstSelectedRow();
    switch (command) {
    case kCommandAspectChosen:
        StoreAspectRatio();
        break;
    case kCommandEditVideo:
        EditTitleExternally(m_messages, m_compilation, *row);
        break;
    case kCommandPlay:
    case kCommandContextPlay:
        PreviewTitle(m_messages, m_compilation.Titles()[*row]);
        break;
    case kCommandVideoSettings:
        EditVideoSettings(m_messages, m_compilation);
        // The edit may have changed the ratio, and the list would go on showing the old one.
        ShowAspectRatio();
        break;
    case kCommandCreateMenu:
        ShowSuggestion(Suggestion::VideoEditor);
        OpenDiscMenuCreator(m_messages, m_compilation);
        break;
    case kCommandChaptersButton:
    case kCommandManageChapters:
        ManageVideoChapters(m_messages, m_compilation, *row);
        break;
    case kCommandImportChapters:
        ImportChapterFile(m_messages, m_compilation, *row);
        break;
    case kCommandClearChapters:
        SetTitleChapters(m_compilation, *row, MakeSingleChapter());
        break;
    default:
        return false;
    }
    return true;
}

void MainDialog::ShowAspectRatio()
{
    const LVideoOutputSettings settings = InitVideoOutputParams(m_compilation.Type());
    // The flag doubles as the item's index: false selects item 0, true item 1.
    SelectPullDownItem(kAspectListId,
                       settings.type == ContainerType::Vob ? settings.vob.wideScreen : settings.m2ts.wideScreen);
}

void MainDialog::StoreAspectRatio()
{
    LVideoOutputSettings settings = InitVideoOutputParams(m_compilation.Type());
    // Both containers get the same ratio, whichever of them the disc type uses.
    settings.vob.wideScreen = settings.m2ts.wideScreen = GetPullDownSelection(kAspectListId) != 0;
    settings.Save();
}

} // namespace tolvane
