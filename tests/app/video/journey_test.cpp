// From a few video files to the image of a DVD, through every video dialog of the main window.
#include "app/app_settings.h"
#include "app/mainwindow/main_dialog.h"
#include "app/video/chapters/manage_chapters_dialog.h"
#include "app/video/menus/menu_template_dialog.h"
#include "app/video/preview/video_preview.h"
#include "tests/app/video/color_clip.h"
#include "tests/gui/support/driver.h"
#include "tests/support/tools.h"

#include <gmock/gmock.h>

namespace tolvane::test {
namespace {

using testing::ContainsRegex;
using testing::HasSubstr;

// Waits until playback has passed 100 ms before it closes the window, so a player that opens but
// does not advance fails here.
void WatchAndClose(Driver& user)
{
    auto& preview = dynamic_cast<LVideoPreview&>(user.Window());
    EXPECT_TRUE(Eventually([&] { return preview.GetPlayPosition() > 100; }));
    user.ClickCloseBox();
}

void EditMenu(Driver& user, QImage& previewed)
{
    user.OwnerOf(TemplatesPanel::kGallery).SelectIconGalleryItemByText(TemplatesPanel::kGallery, "Gradient List");
    EXPECT_EQ(user.Window().GetItemText(MenuTemplateDialog::kSubtitle), "Choose a video");
    user.Type(MenuTemplateDialog::kTitle, "Our Holiday");
    user.Click(MenuTemplateDialog::kAlignLeft);
    // Grabbed after the title and the alignment are set and before OK closes the dialog, because
    // the menu on the finished disc is compared with this picture.
    previewed = user.Find(MenuTemplateDialog::kPreview)->grab().toImage();
    user.Click(kCommandOk);
}

// The largest difference in brightness between the two, blurred enough to hide the encoder's noise.
int Difference(const QImage& a, const QImage& b)
{
    // Both pictures shrink to the same 32 by 24 whatever their size and shape, so the loops below
    // can use one set of coordinates for the two.
    const auto blur = [](const QImage& image) {
        return image.scaled(32, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    const QImage left = blur(a);
    const QImage right = blur(b);
    int largest = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x)
            largest = std::max(largest, std::abs(qGray(left.pixel(x, y)) - qGray(right.pixel(x, y))));
    }
    return largest;
}

// Each script answer is queued before the click that needs it, since the click leads into a dialog
// that the script has to serve. Results carry over between the steps: the exported chapter file
// feeds the import, and the grabbed preview is held against the menu of the disc.
TEST(VideoJourney, TheDvdHasTheChaptersTheMenuAndTheStandardThatWereChosen)
{
    using Chapters = ManageChaptersDialog;
    const std::string points = TestPath("points.txt");
    const std::string image = TestPath("holiday.iso");
    kShowNewDiscDialogSetting.Set(false);
    MainDialog window;
    window.ShowAtStartup();
    Driver user(window);
    Script script;
    ASSERT_TRUE(Eventually([] { return GetBurnerList().current && !GetModalWindow(); }));

    user.ChooseMenuItem({"This Disc", "Disc Type", "Video DVD"});
    user.DropFiles({MakeColorClip(3, 9), MakeClip("pattern.mkv", {.seconds = 9})});
    ASSERT_TRUE(Eventually([&] { return window.GetListRowCount(kFileListId) == 2 && !GetModalWindow(); }));

    window.SelectListRow(kFileListId, 0);
    script.InDialog("colors.mp4", WatchAndClose);
    user.Click(kCommandPlay);

    script.InDialog("Manage Video Chapters", [&](Driver& dialog) {
        // The width is read from the timeline itself, so the percentages hit the same times at any
        // window size. Of nine seconds, 65 percent is 5.85, which at 25 pictures a second is
        // nearest to picture 146, at 5.84.
        const int width = dialog.Window().GetControlSize(Chapters::kTimeline).width;
        // A chapter begins at the picture nearest its point: here at 2.88 and at 5.84 seconds.
        for (const int percent : {32, 65}) {
            dialog.Click(Chapters::kTimeline, {width * percent / 100, 3});
            dialog.Click(Chapters::kAdd);
        }
        dialog.Click(Chapters::kExport);
        dialog.Click(kCommandOk);
    });
    // This path answers the Export click inside the chapter dialog, which asks for a file of its
    // own.
    script.AnswerFilePanel({points});
    user.Click(kCommandChaptersButton);

    window.SelectListRow(kFileListId, 1);
    script.AnswerFilePanel({points});
    user.ChooseMenuItem({"This Disc", "Chapters", "Import from File"});
    // Two points cut the video in three, since the first chapter starts at zero.
    EXPECT_EQ(window.GetListCellText(kFileListId, 1, 4), "3 Chapters set");

    // The menu comes first, so the burn has to lay it out anew for the other standard.
    QImage previewed;
    script.InDialog("Disc Menu Creator", [&](Driver& dialog) { EditMenu(dialog, previewed); });
    user.Click(kCommandCreateMenu);
    script.InDialog("DVD Video Encoder Settings", [](Driver& page) {
        constexpr int kPal = 104;
        page.Click(kPal);
        page.Click(kCommandOk);
    });
    user.Click(kCommandVideoSettings);

    script.InDialog("Burn Video DVD", [](Driver& dialog) { dialog.Click(kCommandOk); });
    script.AnswerFilePanel({image});
    script.AnswerMessageBox("successfully created", "OK");
    user.Click(kCommandBurn);
    script.Wait();
    window.Close();

    const std::string listing = RunTool({"lsdvd", "-c", "-v", image});
    // The four dots stand for the decimal point and the three digits of the milliseconds, which
    // may vary.
    EXPECT_THAT(listing, ContainsRegex("Title: 01, Length: 00:00:09.... Chapters: 03"));
    EXPECT_THAT(listing, ContainsRegex("Title: 02, Length: 00:00:09.... Chapters: 03"));
    EXPECT_THAT(listing, HasSubstr("Chapter: 01, Length: 00:00:02.880"));
    // The second chapter runs from 2.88 to 5.84, which is 2.96 seconds.
    EXPECT_THAT(listing, HasSubstr("Chapter: 02, Length: 00:00:02.960"));
    EXPECT_THAT(listing, HasSubstr("Format: PAL"));

    // The e command drops the folders of the archive, so ffmpeg finds the file without the
    // VIDEO_TS in front.
    RunTool({"7z", "e", image, "VIDEO_TS/VIDEO_TS.VOB"});
    RunFFmpeg("-i VIDEO_TS.VOB -frames:v 1 menu.png");
    EXPECT_LT(Difference(previewed, QImage(TestPath("menu.png").c_str())), 40);
}

} // namespace
} // namespace tolvane::test
