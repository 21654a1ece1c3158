#include "app/video/chapters/chapter_spacing_dialog.h"

#include "gui/core/dialog_buttons.h"
#include "services/usage/web_links.h"

namespace tolvane {

bool ChapterSpacingDialog::Run(LWindow* parent)
{
    return ChapterSpacingDialog().DoModalFromTemplate(parent, {"Confirm to Delete", 480, 168});
}

void ChapterSpacingDialog::OnInit()
{
    constexpr int kText = 101;
    AddStaticTextAt(kText,
                    "A chapter marker cannot be within 2 seconds of another chapter marker, or the end of the "
                    "video.\n\nDelete invalid chapter markers?",
                    {}, 18, 14, 444, 89);
    AddDialogButtons(*this, "Delete");
}

void ChapterSpacingDialog::OnHelp()
{
    OpenHelpTopic("chaptererror");
}

} // namespace tolvane
