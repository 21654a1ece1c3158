/*
 * Supplies only the question; ManageChaptersDialog::OnOK acts on the answer that Run returns, and
 * prunes the points if confirmed.
 */
#include "app/video/chapters/chapter_spacing_dialog.h"

namespace tolvane {

void ChapterSpacingDialog::CreateControls()
{
    constexpr int kText = 101;
    AddStaticTextAt(kText,
                    "A chapter marker cannot be within 2 seconds of another chapter marker, or the end of the "
                    "video.\n\nDelete invalid chapter markers?",
                    {}, 18, 14, 444, 89);
}

} // namespace tolvane
