/*
 * Drives the chapter dialog and the chapter import with scripted input, and checks the shape in
 * which a picture is fitted. AddTitle puts a title into `compilation`, the answers to coming
 * dialogs, file panels and message boxes are queued in `script`, and Manage opens the dialog and
 * runs the test's action in it. The dialog edits points of its own and hands them to the title on
 * an accepted OK, so tests read Points() after Manage has returned.
 */
#include "app/video/chapters/chapter_files.h"
#include "app/video/chapters/chapter_time_dialog.h"
#include "app/video/chapters/manage_chapters_dialog.h"
#include "app/video/video_commands.h"
#include "base/file.h"
#include "tests/app/video/color_clip.h"
#include "tests/app/video/sound_output.h"
#include "tests/gui/support/driver.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using namespace test;
using Id = ManageChaptersDialog::Id;
using Times = std::vector<int64_t>;

class Chapters : public testing::Test {
protected:
    void AddTitle(const std::string& path, const Times& points = {0})
    {
        auto chapters = std::make_shared<LChapterList>();
        for (const int64_t time : points)
            chapters->InsertSorted(time);
        compilation.SetType(CompilationType::VideoDvd);
        compilation.AppendTitle({.name = "Title", .path = path, .chapters = chapters});
        // Cleared once the title is in, so that a later IsModified() speaks of the dialog's work
        // alone.
        compilation.SetModified(false);
    }

    // The action comes before any step that it adds to the script.
    void Manage(const std::function<void(Driver&, ManageChaptersDialog&)>& action)
    {
        // Queued before the command starts, because ManageVideoChapters does not return until the
        // dialog is closed.
        script.InDialog("Manage Video Chapters",
                        [&](Driver& user) { action(user, dynamic_cast<ManageChaptersDialog&>(user.Window())); });
        ManageVideoChapters(messages, compilation, 0);
    }

    Times Points() const { return compilation.Titles()[0].chapters->GetItems(); }

    Messages messages;
    Compilation compilation;
    Script script;
};

// The height decides what is hit: a click at 3 pixels moves the cursor, while 20 pixels, as in
// OnMarker, is where a chapter point can be dragged.
PixelPoint OnRuler(const ManageChaptersDialog& dialog, int64_t time)
{
    return {dialog.GetTimeline().TimeToPixel(time), 3};
}

PixelPoint OnMarker(const ManageChaptersDialog& dialog, int64_t time)
{
    return {dialog.GetTimeline().TimeToPixel(time), 20};
}

void SelectRow(Driver& user, int row)
{
    const PixelRect cell = user.Window().GetListCellRect(Id::kList, row, 0);
    user.Click(Id::kList, {cell.x + 10, cell.y + cell.height / 2});
}

TEST_F(Chapters, ShowsTheFrameAtTheCursorAndPlaysFromThere)
{
    AddTitle(MakeColorClip());
    Manage([](Driver& user, ManageChaptersDialog& dialog) {
        EXPECT_EQ(ColorInTheMiddle(user.Find(Id::kPicture)), "red");
        user.Click(Id::kTimeline, OnRuler(dialog, 1500));
        EXPECT_EQ(ColorInTheMiddle(user.Find(Id::kPicture)), "green");

        user.Click(Id::kPlay);
        EXPECT_FALSE(dialog.IsControlEnabled(Id::kPlay));
        // The button comes back by itself when the clip has run to its end, so the picture is then
        // blue.
        EXPECT_TRUE(Eventually([&] { return dialog.IsControlEnabled(Id::kPlay); }));
        EXPECT_EQ(ColorInTheMiddle(user.Find(Id::kPicture)), "blue");

        user.Click(Id::kPlay);
        // Play at the end starts over from the first frame, so red has to turn up again.
        EXPECT_TRUE(Eventually([&] { return ColorInTheMiddle(user.Find(Id::kPicture)) == "red"; }));
        user.Click(kCommandCancel);
    });
    EXPECT_FALSE(compilation.IsModified());
}

TEST_F(Chapters, ClosesInMidPlayWhileItsSoundIsHeard)
{
    const auto soundServer = StartSoundServer();
    // A minute of picture and sound, so that the clip cannot run out before Cancel is clicked.
    AddTitle(MakeColorClip(20, 60));
    Manage([](Driver& user, ManageChaptersDialog& dialog) {
        user.Click(Id::kPlay);
        EXPECT_TRUE(Eventually([&] { return dialog.GetTimeline().GetCursor() > 300 && IsSoundPlaying(); }));
        EXPECT_FALSE(dialog.IsControlEnabled(Id::kPlay));
        user.Click(kCommandCancel);
    });
}

TEST_F(Chapters, PointsAreAddedDraggedAndRemovedOnTheTimeline)
{
    AddTitle(MakeColorClip(10));
    Manage([&](Driver& user, ManageChaptersDialog& dialog) {
        user.Click(Id::kTimeline, OnRuler(dialog, 5000));
        user.Click(Id::kAdd);
        // The cursor still stands at 5000, where a point now exists, so the second Add is refused.
        // The answer is queued first because the box opens during the click.
        script.AnswerMessageBox("too close to the existing chapters", "OK");
        user.Click(Id::kAdd);

        script.ChoosePopupItem("Set chapter...");
        user.RightClick(Id::kTimeline, OnRuler(dialog, 12000));
        // Puts the cursor into the green part, 10000 to 20000, so that the blue picture below can
        // come from the drag to 25000 alone.
        user.Click(Id::kTimeline, OnRuler(dialog, 15000));
        user.Drag(Id::kTimeline, OnMarker(dialog, 12000), OnMarker(dialog, 25000));
        EXPECT_EQ(ColorInTheMiddle(user.Find(Id::kPicture)), "blue");
        EXPECT_EQ(dialog.GetListRowCount(Id::kList), 3);

        script.ChoosePopupItem("Remove chapter");
        user.RightClick(Id::kTimeline, OnMarker(dialog, 5000));
        user.Click(kCommandOk);
    });
    ASSERT_EQ(Points().size(), 2u);
    EXPECT_NEAR(Points()[1], 25000, 100);
    EXPECT_TRUE(compilation.IsModified());
}

TEST_F(Chapters, ATypedTimeMustBeNewAndInsideTheVideo)
{
    constexpr int kSecondsField = ChapterTimeDialog::kSeconds + 1;
    // The clip ends at 30000. Typing replaces the seconds and keeps the 250 ms: 31 gives 31250,
    // beyond the end, and 17 gives 17250, which is accepted.
    AddTitle(MakeColorClip(10), {0, 5250});
    Manage([&](Driver& user, ManageChaptersDialog&) {
        SelectRow(user, 1);
        script.InDialog("Change Chapter", [&](Driver& time) {
            time.Click(kCommandOk);
            EXPECT_EQ(time.Window().GetBubbleTipText(), "Chapter already exists.");
            time.Type(kSecondsField, "31");
            time.Click(kCommandOk);
        });
        script.AnswerMessageBox("beyond the end of the video", "OK");
        user.Click(Id::kChange);

        script.InDialog("Change Chapter", [&](Driver& time) {
            time.Type(kSecondsField, "17");
            time.Click(kCommandOk);
        });
        user.PressKey(kKeyCommand | 'E');
        user.Click(kCommandOk);
    });
    EXPECT_EQ(Points(), (Times{0, 17250}));
}

TEST_F(Chapters, OkAsksAboutPointsThatAreTooClose)
{
    // 6500 comes 1500 ms after its neighbour and 29000 comes 1000 ms before the end at 30000: both
    // are too close and go, while 5000 stays.
    AddTitle(MakeColorClip(10), {0, 5000, 6500, 29000});
    Manage([&](Driver& user, ManageChaptersDialog& dialog) {
        script.InDialog("Confirm to Delete", [](Driver& question) { question.Click(kCommandCancel); });
        user.Click(kCommandOk);
        ASSERT_TRUE(dialog.IsWindow());
        script.InDialog("Confirm to Delete", [](Driver& question) { question.Click(kCommandOk); });
        user.Click(kCommandOk);
    });
    EXPECT_EQ(Points(), (Times{0, 5000}));
}

TEST_F(Chapters, ExportedPointsComeBackAndCancelKeepsTheTitle)
{
    const std::string file = TestPath("points.txt");
    AddTitle(MakeColorClip(10), {0, 5000, 20000});
    Manage([&](Driver& user, ManageChaptersDialog& dialog) {
        script.AnswerFilePanel({file});
        user.Click(Id::kExport);
        SelectRow(user, 1);
        user.PressKey(kKeyCommand | 'C');
        EXPECT_EQ(dialog.GetPoints().GetItems(), Times{0});

        script.AnswerFilePanel({file});
        user.Click(Id::kImport);
        EXPECT_EQ(dialog.GetListItemText(Id::kList, 2), "0:00:20.000");
        SelectRow(user, 2);
        user.Click(Id::kDelete);
        EXPECT_EQ(dialog.GetPoints().GetItems(), (Times{0, 5000}));
        user.Click(kCommandCancel);
    });
    EXPECT_EQ(ReadTextFileUtf8(file), "0:00:00.000\n0:00:05.000\n0:00:20.000\n");
    EXPECT_EQ(Points(), (Times{0, 5000, 20000}));
}

TEST_F(Chapters, AnImportThatFailsOrIsDeclinedKeepsThePoints)
{
    AddTitle(MakeColorClip(10), {0, 7000});
    // The calls below share one title, so the points that one import leaves are the starting state
    // of the next.
    const auto import = [&](std::string_view content, const std::vector<std::array<std::string, 2>>& answers) {
        const std::string file = TestPath("points.txt");
        EXPECT_TRUE(WriteWholeFile(file, content));
        script.AnswerFilePanel({file});
        for (const auto& [text, button] : answers)
            script.AnswerMessageBox(text, button);
        ImportChapterFile(messages, compilation, 0);
        return Points();
    };
    EXPECT_EQ(import("a shopping\nlist\n", {{"no valid chapter points", "OK"}}), (Times{0, 7000}));
    // Five minutes lie beyond the 30 seconds of the clip. Continue drops that point, nothing is
    // left, and the second message follows.
    EXPECT_EQ(import("0:05:00.000\n", {{"exceed", "Continue"}, {"no valid chapter", "OK"}}), (Times{0, 7000}));
    EXPECT_EQ(import("250\n0:05:00.000\n", {{"exceed", "Cancel"}}), (Times{0, 7000}));
    // A bare number counts frames: 250 frames of 40 ms make 10000. The point at 0 is there
    // although the file lacks it, and the old 7000 is replaced.
    EXPECT_EQ(import("250\n0:05:00.000\n", {{"exceed", "Continue"}}), (Times{0, 10000}));

    // A title has at most 99 points: those that the file holds beyond them are named.
    std::string many;
    for (int frame = 0; frame < 105; ++frame)
        many += IntToString(int64_t(frame)) + "\n";
    Times first;
    // Frames 0 to 98 fill the 99 places, up to 3920 ms. Frames 99 to 104 are the six named below,
    // from 3960 to 4160 ms.
    for (int frame = 0; frame < 99; ++frame)
        first.push_back(frame * 40);
    const std::string leftOut =
        "The chapter points 0:00:03.960, 0:00:04.000, 0:00:04.040, 0:00:04.080, 0:00:04.120 and "
        "0:00:04.160 of this file start no chapter: a title has at most 99.";
    EXPECT_EQ(import(many, {{leftOut, "OK"}}), first);
    for (int frame = 105; frame < 120; ++frame)
        many += IntToString(int64_t(frame)) + "\n";
    // Of 120 points 21 do not fit: ten are named, frames 99 to 108 with the last at 4320 ms, and
    // the other 11 are counted.
    EXPECT_EQ(import(many, {{"0:00:04.280, 0:00:04.320 and 11 more of this file start no chapter", "OK"}}), first);
}

TEST_F(Chapters, AnExportThatFailsIsReportedAndKeepsThePoints)
{
    AddTitle(MakeColorClip(10), {0, 5000});
    Manage([&](Driver& user, ManageChaptersDialog& dialog) {
        script.AnswerFilePanel({TestPath("gone/points.txt")});
        script.AnswerMessageBox("could not be written", "OK");
        user.Click(Id::kExport);
        EXPECT_EQ(dialog.GetPoints().GetItems(), (Times{0, 5000}));
        user.Click(kCommandOk);
    });
    EXPECT_EQ(Points(), (Times{0, 5000}));
}

TEST_F(Chapters, ATitleThatIsNoVideoIsReported)
{
    AddTitle(TestPath("gone.mp4"));
    // No dialog step is queued, since the command has to stop at this message.
    script.AnswerMessageBox("is not readable as a video", "OK");
    ManageVideoChapters(messages, compilation, 0);
}

TEST(VideoView, FitsThePictureInTheShapeOfItsPixels)
{
    LImageFormat format(ImagePixelFormat::Bgra, 640, 360);
    EXPECT_EQ(ComputeFitQuad(format, {640, 480}), (LRectangle{0, 60, 640, 420}));
    format.Set(ImagePixelFormat::Bgra, 720, 576);
    // 720 x 576 pixels of 64:45 look like 1024 x 576, which is 16:9 just as 640 x 360 is. Both
    // pictures fill the width and leave 60 rows free above and below.
    format.SetPixelAspect({64, 45});
    EXPECT_EQ(ComputeFitQuad(format, {640, 480}), (LRectangle{0, 60, 640, 420}));
}

} // namespace
} // namespace tolvane
