/*
 * Drives the menu dialog of a video disc by script and then checks what it left behind: the result
 * of the call, the compilation, and the pages that PrepareMenuTemplate builds from it. The fixture
 * sets up seven videos, and its Open runs a test's steps while the dialog is up. Template
 * downloads go to a local web server whose answers change from step to step, so the order of those
 * steps matters.
 */
#include "app/video/menus/menu_template_dialog.h"
#include "app/video/menus/template_download_dialog.h"
#include "app/video/title_author.h"
#include "app/video/video_commands.h"
#include "authoring/menus/template_store.h"
#include "base/settings.h"
#include "tests/app/video/color_clip.h"
#include "tests/gui/support/driver.h"
#include "tests/support/web_server.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using namespace test;
using Id = MenuTemplateDialog::Id;

class MenuCreator : public testing::Test {
protected:
    void SetUp() override
    {
        compilation.SetType(CompilationType::VideoDvd);
        // With the Gradient List template, five of the seven titles fill the first page and two
        // are left for a second, which the paging checks need.
        for (int title = 1; title <= 7; ++title)
            compilation.AppendTitle({.name = FormatString("Video %d", title), .path = "/videos/any.mp4"});
        // Starts unmodified, so a flag that is set later comes from the dialog.
        compilation.SetModified(false);
    }

    // The action is queued first because the call below does not return until the dialog is
    // closed. The result is true after OK and false after Cancel.
    bool Open(const std::function<void(Driver&)>& action)
    {
        script.InDialog("Disc Menu Creator", action);
        return OpenDiscMenuCreator(messages, compilation);
    }

    Messages messages;
    Compilation compilation;
    Script script;
};

void Pick(Driver& user, std::string_view name)
{
    LWindow& panel = user.OwnerOf(TemplatesPanel::kGallery);
    panel.SelectIconGalleryItemByText(TemplatesPanel::kGallery, name);
    // ASSERT returns from this function alone, not from the test, so the caller carries on after a
    // failed pick.
    ASSERT_EQ(panel.GetIconGallerySelectedText(TemplatesPanel::kGallery), name);
}

QImage PreviewOf(Driver& user)
{
    return user.Find(Id::kPreview)->grab().toImage();
}

TEST_F(MenuCreator, TheBurnGetsTheMenuThatWasSaved)
{
    RunFFmpeg("-f lavfi -i color=lime:s=64x48 -frames:v 1 green.png");
    EXPECT_TRUE(Open([&](Driver& user) {
        Pick(user, "Gradient");
        user.Type(Id::kTitle, "Holiday");
        const QImage typed = PreviewOf(user);
        user.Click(Id::kAlignCentre); // builds the page anew
        // Equal pictures mean that the typed title survived the rebuild and that it was centred
        // before.
        EXPECT_EQ(PreviewOf(user), typed);
        // Passing through No Menu must not lose the title: it is not typed again, yet Holiday is
        // expected on the prepared page.
        Pick(user, "No Menu");
        EXPECT_FALSE(user.Window().IsControlEnabled(Id::kTitle));
        Pick(user, "Gradient List");
        user.Click(Id::kAlignRight);
        script.AnswerFilePanel({TestPath("green.png")});
        user.Click(Id::kChooseBackground);
        user.Click(Id::kFitStretch);
        EXPECT_EQ(NameOf(PixelOf(user.Find(Id::kPreview), 4, 4)), "green");
        user.Click(kCommandOk);
    }));
    EXPECT_TRUE(compilation.IsModified());
    // With the picked file gone, the menu below has to get its background from a copy that was
    // kept when the dialog saved.
    std::remove(TestPath("green.png").c_str());

    LMovieAuthor author = CreateAuthorWithTitles(compilation, TestPath("work"));
    ASSERT_TRUE(PrepareMenuTemplate(compilation, author));
    LMovieManager& disc = *author.GetManager();
    EXPECT_EQ(disc.menuType, MenuType::TitleList);
    ASSERT_EQ(CountMenuPages(disc), 2);
    // Page indexes start at 0, so this is the second page, and its first button follows the five
    // videos of the first.
    const DvdMenuPgc& page = *GetMenuPageByIndex(disc, 1);
    EXPECT_EQ(page.textItems[0].GetText(), "Holiday");
    EXPECT_EQ(page.textItems[0].placement, TextPlacement::Right);
    EXPECT_EQ(page.buttons[0].GetText(), "Video 6");
    EXPECT_EQ(page.GetBackgroundMode(), BackgroundMode::Stretch);

    Open([](Driver& user) {
        EXPECT_EQ(user.Window().GetItemText(Id::kTitle), "Holiday");
        EXPECT_EQ(NameOf(PixelOf(user.Find(Id::kPreview), 4, 4)), "green");
        user.Click(kCommandCancel);
    });
}

TEST_F(MenuCreator, PagingStopsAtBothEndsAndCancelKeepsNothing)
{
    EXPECT_FALSE(Open([](Driver& user) {
        Pick(user, "Gradient List");
        const QImage first = PreviewOf(user);
        user.Click(Id::kPreviousPage);
        EXPECT_EQ(PreviewOf(user), first);
        user.Click(Id::kNextPage);
        EXPECT_NE(PreviewOf(user), first);
        // This second Next finds no further page. Had it counted on to index 2, the one Previous
        // after it would show index 1 and not the first picture.
        user.Click(Id::kNextPage);
        user.Click(Id::kPreviousPage);
        EXPECT_EQ(PreviewOf(user), first);
        user.Click(kCommandCancel);
    }));
    EXPECT_FALSE(compilation.HasMenu() || compilation.IsModified());
    EXPECT_FALSE(FileExists(GetCurrentTemplateFolder()));
}

TEST_F(MenuCreator, ALongTitleLosesWholeCharactersAndABadPictureIsUndone)
{
    Open([&](Driver& user) {
        Pick(user, "Gradient");
        std::string title;
        // Each letter is two bytes in UTF-8, so 80 letters are 160 bytes, and a limit counted in
        // bytes can fall in the middle of one. What the field then holds must be a shortened
        // beginning of the title.
        for (int count = 0; count < 80; ++count)
            title += "Ж";
        user.Window().SetItemText(Id::kTitle, title);
        const std::string shown = user.Window().GetItemText(Id::kTitle);
        EXPECT_TRUE(title.starts_with(shown) && !shown.empty() && shown != title) << shown;

        script.AnswerFilePanel({WriteTestFile("fake.png", "no picture")});
        script.AnswerMessageBox("Could not generate menu preview: its background " + TestPath("fake.png") +
                                    " is not a picture of the type that its name gives.",
                                "OK");
        user.Click(Id::kChooseBackground);
        user.Click(kCommandOk);
    });
    // Saving after the message still gives a menu, so the refused picture has not stayed in the
    // way.
    EXPECT_TRUE(compilation.HasMenu());
}

TEST_F(MenuCreator, ATemplateFromTheServerJoinsTheGallery)
{
    WebServer server;
    Open([&](Driver& user) {
        // Queues the expected message, then asks for new templates. The stages are passed in turn:
        // server setting, signing key, list of templates.
        const auto check = [&](std::string_view message) {
            script.AnswerMessageBox(message, "OK");
            user.Click(TemplatesPanel::kCheckForNew);
        };
        check("No template server");
        SetSetting("Servers", "Templates", server.Host());
        check("No signing key");
        // Once this archive is served, the check gets past the key and fails at the list, which is
        // not served yet.
        server.ServeSigned("/components/tvtemplates/s_en.zip",
                           MakeZip({{"template.xml", "<template><name>Stars</name></template>"}}));
        // A server that answers wrongly is named as the fault; only one that cannot be reached asks about the
        // connection.
        check("The list of templates could not be downloaded: the server answered with status 404.");
        SetSetting("Servers", "Templates", "http://127.0.0.1:1");
        check("Could not connect to server. Make sure this computer has an active internet connection or try again at "
              "a later time.\n\nThe download failed: the server could not be reached.");
        SetSetting("Servers", "Templates", server.Host());

        // A server that stops half way is left with Cancel, and nothing is said.
        server.Serve("/components/tvtemplates/templates.xml", {.body = "<templates></templates>", .stalls = true});
        script.InDialog("Downloading manifest", [](Driver& progress) { progress.Click(kCommandCancel); });
        user.Click(TemplatesPanel::kCheckForNew);

        server.Serve("/components/tvtemplates/templates.xml",
                     {.body = "<templates><template folder='s' file='s'><lang name='Stars'/></template>"
                              "<template folder='o' file='o'><lang name='Ocean'/></template></templates>"});
        server.Serve("/components/tvtemplates/o_en.zip", {.body = "unsigned"});
        // This signature was not made for the archive, so Ocean is refused, while Stars from the
        // same selection is still installed.
        server.Serve("/components/tvtemplates/o_en.zip.sig", {.body = std::string(64, 'x')});
        script.InDialog("Select Templates", [](Driver& dialog) {
            EXPECT_FALSE(dialog.Window().IsControlEnabled(kCommandOk));
            dialog.Click(TemplateDownloadDialog::kSelectAll);
            dialog.Click(kCommandOk);
        });
        check("installed:\n\nStars\n\nCould not install Ocean: its signature does not match it.");
        // The gallery has to know Stars without the dialog being opened again.
        Pick(user, "Stars");
        server.ServeSigned("/components/tvtemplates/o_en.zip",
                           MakeZip({{"template.xml", "<template><name>Ocean</name></template>"}}));
        // Select All would install Stars once more if it were still offered; the message below
        // names Ocean directly after its heading.
        script.InDialog("Select Templates", [](Driver& dialog) {
            dialog.Click(TemplateDownloadDialog::kSelectAll);
            dialog.Click(kCommandOk);
        });
        check("installed:\n\nOcean\n");
        check("All templates are up to date.");
        user.Click(kCommandCancel);
    });
}

TEST_F(MenuCreator, ABluRayMenuIsWideAndNoMenuIsAChoiceToo)
{
    compilation.SetType(CompilationType::VideoBluRay);
    Open([](Driver& user) {
        // 544 by 306 is 16 to 9, as 34 goes into them 16 and 9 times.
        EXPECT_EQ(user.Window().GetControlSize(Id::kPreview), (PixelSize{544, 306}));
        EXPECT_TRUE(user.Window().IsControlEnabled(Id::kTitle));
        Pick(user, "No Menu");
        user.Click(kCommandOk);
    });
    LMovieAuthor author = CreateAuthorWithTitles(compilation, TestPath("work"));
    ASSERT_TRUE(PrepareMenuTemplate(compilation, author));
    // The preparation counts No Menu as a success and builds nothing.
    EXPECT_FALSE(author.GetManager()->HasMenu());
}

TEST_F(MenuCreator, NeedsVideos)
{
    compilation.Clear();
    script.AnswerMessageBox("you must first add videos", "OK");
    // Called directly and not through Open, because no dialog may come up that a queued action
    // could serve.
    EXPECT_FALSE(OpenDiscMenuCreator(messages, compilation));
}

} // namespace
} // namespace tolvane
