/*
 * Authors discs from clips made on the spot and checks them as a player or an outside decoder sees
 * them. The fixture holds one author, and a test adds titles, then a menu if it wants one, then
 * runs AuthorDisc and inspects the image, the work folder and the manager's notes and result.
 * Playback goes through a separate player program whose printed lines are compared. Tests on sound
 * make an author for each disc, because they compare Blu-ray with DVD, and the last test examines
 * the bytes of a playlist without authoring anything.
 */
#include "authoring/bluray/playlist.h"
#include "authoring/menus/menu_template.h"
#include "authoring/movie_author.h"
#include "base/file_system.h"
#include "base/folders.h"
#include "base/path.h"
#include "image/codecs/image_file.h"
#include "tests/support/files.h"
#include "tests/support/limited_run.h"
#include "tests/support/recording_task.h"
#include "tests/support/tools.h"
#include "tests/support/video_clips.h"
#include "video/output/video_output_settings.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace tolvane::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsSupersetOf;
using testing::MatchesRegex;

class BluRayDisc : public testing::Test {
protected:
    // The manager exists once Create has run, so the image path is set after it. The image lies
    // outside the work folder, which lets a test look at either by itself.
    BluRayDisc()
    {
        author.Create(VideoDiscKind::BluRay, TestPath("work"), "FILM", std::string(kVideoOutputSection));
        Manager().imagePath = image;
    }

    LMovieManager& Manager() { return *author.GetManager(); }

    // Points are milliseconds from the start of this clip, not of the title. A second call for the
    // same title puts another clip behind the first.
    void AddClip(int title, const std::string& name, const std::string& path, const std::vector<int64_t>& points = {})
    {
        auto chapters = std::make_shared<LChapterList>();
        for (const int64_t point : points)
            chapters->InsertSorted(point);
        Manager().GetTitle(title).AddSegment(name, path, chapters);
    }

    void AddShortTitles(int count)
    {
        // All titles share one file of 200 ms, yet each becomes a clip of its own on the disc, so
        // playlists can be told apart by clip number.
        const std::string clip = MakeClip("short.mp4", {.seconds = 0.2});
        for (int title = 1; title <= count; ++title)
            AddClip(title, FormatString("Größe %d", title), clip);
    }

    void UseMenu(std::string_view name)
    {
        // Titles have to be added first, since the pages are laid out for those present: a list
        // template puts five on a page. A failed assertion leaves this helper and not the test
        // that called it.
        const MenuTemplate menu(GetInstalledDataPath(PathCombine("templates", name)));
        ASSERT_TRUE(menu.BuildPages(Manager()));
        Manager().menuType = menu.GetMenuType();
    }

    // What bluray_player has watched.
    LStringList Play(std::string_view steps)
    {
        LStringList arguments{BuildPath("test-bin/bluray_player"), image};
        // Each word becomes an argument of its own, so a step cannot contain a space.
        for (const std::string_view step : Split(steps, ' '))
            arguments.emplace_back(step);
        const std::string output = RunTool(arguments);
        LStringList watched;
        for (const std::string_view line : SplitLines(output)) {
            // Other output of the player is dropped. A step that plays nothing to the end
            // therefore leaves no entry, and the tests compare just what was watched.
            if (line.starts_with("playlist"))
                watched.emplace_back(line);
        }
        return watched;
    }

    // Where the chapters of the playlist are marked, and where libbluray lands when it seeks each, in milliseconds.
    std::vector<std::pair<double, double>> SeekChapters(int playlist)
    {
        const std::string output =
            RunTool({BuildPath("test-bin/bluray_player"), image, "chapters", FormatString("%d", playlist)});
        std::vector<std::pair<double, double>> chapters;
        for (const std::string_view line : SplitLines(output)) {
            unsigned long long mark = 0, lands = 0;
            // The chapter number is skipped and does not count, so 2 means that both times were
            // read. They are ticks of 90 kHz: 90000 / 90 = 1000 ms.
            if (std::sscanf(std::string(line).c_str(), "chapter %*u: mark %llu, lands %llu", &mark, &lands) == 2)
                chapters.emplace_back(double(mark) / 90, double(lands) / 90);
        }
        return chapters;
    }

    // Also serves as proof of failure: the tests of broken runs check that no file is left at this
    // path.
    const std::string image = TestPath("disc.iso");
    LMovieAuthor author;
    RecordingTask task;
};

TEST_F(BluRayDisc, WithoutAMenuPlaysAllClipsWithTheirChapters)
{
    // The clip lasts 2 seconds, so the point at 5000 lies beyond its end and has to turn up in the
    // notes instead of among the chapters.
    AddClip(1, "One", MakeClip("one.mp4", {.seconds = 2}), {0, 1000, 5000});
    AddClip(1, "One", MakeClip("silent.mp4", {.seconds = 0.4, .withSound = false}));
    AddClip(2, "Two", MakeClip("two.mp4", {.seconds = 0.6}), {200});
    // Must not reach the disc: the stream folder listed further down has to hold the three new
    // clips and nothing else.
    WriteTestFile("work/left-over.m2ts", "of an earlier run");
    ASSERT_EQ(AuthorDisc(task, author), TaskResult::Done);

    // The clips last 2000, 400 and 600 ms, 3000 together. Chapters are the points at 0 and 1000
    // and the starts of the other two clips, at 2000 and 2400. The point 200 ms into the second
    // title is too close to that start to have its own.
    EXPECT_THAT(Play("watch"),
                ElementsAre("playlist 0: clips 00001 00002 00003, 3000 ms, chapters at 0 1000 2000 2400"));
    EXPECT_THAT(
        Manager().notes,
        ElementsAre("The chapter point 0:00:05.000 of title 1 starts no chapter: it lies too near the end of "
                    "its clip.",
                    "The chapter point 0:00:00.200 of title 2 starts no chapter of its own: it falls in the one "
                    "at 0:00:00.000, less than 0.4 s away."));
    // Without a menu both titles share one playlist, so the disc shows a single HDMV title.
    EXPECT_THAT(RunTool({"bd_info", image}), testing::ContainsRegex("Volume Identifier +: FILM.*HDMV titles +: 1"));

    RunTool({"7z", "x", "-odisc", image});
    EXPECT_THAT(ListTree(TestPath("disc/BDMV/STREAM")), ElementsAre("00001.m2ts", "00002.m2ts", "00003.m2ts"));
    // Entries with a slash at the end are folders, which have to exist even when they hold
    // nothing.
    EXPECT_THAT(ListTree(TestPath("disc")),
                IsSupersetOf({"BDMV/BACKUP/index.bdmv", "BDMV/BACKUP/CLIPINF/00003.clpi",
                              "BDMV/BACKUP/PLAYLIST/00000.mpls", "BDMV/META/", "CERTIFICATE/BACKUP/"}));
    // The count is of titles, not clips: "One" has two clips and is listed once.
    EXPECT_EQ(ReadText(TestPath("disc/BDMV/AUXDATA/titles.txt")), "2\nOne\nTwo\n");

    // The playlist enters the silent clip at this time, and promises sound.
    EXPECT_THAT(RunTool({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,start_time", "-of", "csv=p=0",
                         "disc/BDMV/STREAM/00002.m2ts"}),
                HasSubstr("h264,602.000000\npcm_bluray,602.000000"));
}

// Seeking a chapter lands on the picture nearest its point, wherever the points lie among the pictures that the encoder
// would key by itself. A point closer than 0.4 s to the one before, or to the end, shares that chapter, and is named;
// so is each past the 99th of a title.
TEST_F(BluRayDisc, StartsEachChapterAtItsPoint)
{
    const std::string dense = MakeClip("a.mp4", {.seconds = 20.4, .size = "64x48", .withSound = false});
    std::vector<int64_t> spaced;
    // Gives 51 points, from 0 to 20000. The last lies exactly 400 ms before the end of the clip,
    // which is still far enough to start a chapter.
    for (int64_t point = 0; point < 20'400; point += 400)
        spaced.push_back(point);
    AddClip(1, "Dense", dense, spaced);
    // With the same clip again the title asks for 102 chapters, three more than the 99 it may
    // have.
    AddClip(1, "Dense", dense, spaced);
    const std::vector<int64_t> sparse = {0, 1200, 2400, 3600, 4800, 6000, 7310, 8000, 8040, 10'000, 13'800};
    AddClip(2, "Sparse", MakeClip("b.mp4", {.seconds = 14, .size = "64x48"}), sparse);
    ASSERT_EQ(AuthorDisc(task, author), TaskResult::Done);

    std::vector<double> asked(spaced.begin(), spaced.end());
    for (const int64_t point : spaced)
        asked.push_back(double(20'400 + point));
    // Drops the last three points of the second clip. They lie at 19200, 19600 and 20000 in it, so
    // at 39600, 40000 and 40400 in the title, the times named in the notes below.
    asked.resize(99);
    // The second title starts after two clips of 20400 ms, at 40800. Its points at 8040 and 13800
    // are left out: one is 40 ms after its neighbour, the other 200 ms before the end.
    for (const int64_t point : {0, 1200, 2400, 3600, 4800, 6000, 7310, 8000, 10'000})
        asked.push_back(double(40'800 + point));
    const std::vector<std::pair<double, double>> chapters = SeekChapters(0);
    ASSERT_EQ(chapters.size(), asked.size());
    // Compares where the seek lands, not where the mark is. 20 ms is half of a picture at 25 a
    // second.
    for (size_t i = 0; i < chapters.size(); ++i)
        EXPECT_NEAR(chapters[i].second, asked[i], 20) << "chapter " << i + 1 << ", marked at " << chapters[i].first;

    std::vector<std::string> named;
    for (const char* point : {"0:00:39.600", "0:00:40.000", "0:00:40.400"})
        named.push_back(
            FormatString("The chapter point %s of title 1 starts no chapter: a Blu-ray title has at most 99.", point));
    named.push_back("The chapter point 0:00:08.040 of title 2 starts no chapter of its own: it falls in the one at "
                    "0:00:08.000, less than 0.4 s away.");
    named.push_back(
        "The chapter point 0:00:13.800 of title 2 starts no chapter: it lies too near the end of the title.");
    EXPECT_EQ(Manager().notes, named);
}

TEST_F(BluRayDisc, PlayPagePlaysTheWholeDiscAndComesBackAtTheEndOrOnRequest)
{
    AddShortTitles(2);
    UseMenu("gradient");
    ASSERT_EQ(AuthorDisc(task, author), TaskResult::Done);

    // With a menu the whole disc is playlist 1000 instead of 0. Two clips of 200 ms make 400, with
    // a chapter at the start of each.
    const std::string wholeDisc = "playlist 1000: clips 00001 00002, 400 ms, chapters at 0 200";
    // Leaving prints no playlist, so three plays give two lines. The second and third "menu" need
    // the player to be back on the page, once after the end and once after leaving early.
    EXPECT_THAT(Play("menu enter watch menu enter leave menu enter watch"), ElementsAre(wholeDisc, wholeDisc));
}

TEST_F(BluRayDisc, TitleListLeadsToEveryPageAndLooksLikeItsPreview)
{
    // Eleven titles make pages of five, five and one, so there is a first, a middle and a last
    // page to walk through.
    AddShortTitles(11);
    UseMenu("gradient_list");
    ASSERT_EQ(AuthorDisc(task, author), TaskResult::Done);

    // A title's playlist is 1000 plus its number: the third row of the second page is title 8,
    // playlist 1008. The picture is saved before the first move, so it shows the button that is
    // selected when the menu opens.
    EXPECT_THAT(Play("menu first.ppm down enter watch menu "        // the second row
                     "right turn down down enter watch menu "       // the third of the next page
                     "right turn enter watch menu "                 // the last page has one
                     "down turn left turn up up enter watch menu"), // back twice, and round over Next
                ElementsAre(HasSubstr("1002: clips 00002,"), HasSubstr("1008: clips 00008,"),
                            HasSubstr("1011: clips 00011,"), "playlist 1005: clips 00005, 200 ms, chapters at 0"));

    LImageBuffer shown;
    LImageBuffer preview;
    ASSERT_NE(LoadImageFile(shown, TestPath("first.ppm")), 0);
    const DvdMenuPgc& page = *GetMenuPageByIndex(Manager(), 0);
    page.Render(preview, Manager().settingsSection);
    for (const DvdMenuItem& button : page.buttons) {
        const Argb seen = shown.GetPixel(button.x + 20, button.y + 16);
        const Argb expected = preview.GetPixel(button.x + 20, button.y + 16);
        // The selected button is highlighted on screen, so it is not held to the preview; there
        // blue has to equal red. The other buttons need the blue of the preview. The 8 levels of
        // tolerance allow for the video coding.
        EXPECT_NEAR(BlueOf(seen), button.selected ? RedOf(seen) : BlueOf(expected), 8) << button.GetText();
    }
}

TEST_F(BluRayDisc, TwoPagesTakeOnePagingButtonEach)
{
    // Six titles are one more than a page holds, which gives two pages: the first can just go
    // forward, the second just back.
    AddShortTitles(6);
    UseMenu("gradient_list");
    Manager().outputMode = AuthorOutputMode::AuthorOnly;
    ASSERT_EQ(AuthorDisc(task, author), TaskResult::Done);

    // The paging button comes after the title buttons, so it is the last on either page.
    const DvdMenuItem& next = GetMenuPageByIndex(Manager(), 0)->buttons.back();
    const DvdMenuItem& previous = GetMenuPageByIndex(Manager(), 1)->buttons.back();
    // The file lists the forward button of the first page, then the back button of the second,
    // with x before y.
    EXPECT_EQ(ReadText(TestPath("work/navipos.txt")),
              FormatString("%d\n%d\n%d\n%d\n", next.x, next.y, previous.x, previous.y));
    EXPECT_EQ(ReadText(TestPath("work/titlepos.txt")), "396\n324\n0\nLiberation Sans\n60\nffffff\n");
}

TEST_F(BluRayDisc, AClipThatEndsBeforeItsVideoDoesFailsTheDiscAndIsNamed)
{
    const std::string cut = MakeCutShortClip("cut.mp4", {.seconds = 3});
    AddClip(1, "Cut", cut);
    RecordingTask failing;
    EXPECT_EQ(AuthorDisc(failing, author), TaskResult::Failed);
    // The message has to carry the path, so that the user of a disc with many clips can tell which
    // one is broken.
    EXPECT_THAT(failing.errors, ElementsAre(HasSubstr(cut + ": the file ends before its video does")));
    EXPECT_FALSE(FileExists(image));
}

TEST_F(BluRayDisc, DamagedDownloadsFailByNameOrAreToldWhatTheyLost)
{
    for (const auto& [path, cutShort] : MakeDamagedDownloads(4)) {
        // The body runs in a child process, so a clip added there is gone when it ends, and the
        // next file starts with an author that has no titles. Files on disk do outlast it, hence
        // the deletion of the image first.
        EXPECT_TRUE(PassesWithinLimits([&] {
            DeleteFile(image); // that of an earlier file which burned
            AddClip(1, "Damaged", path);
            RecordingTask task;
            const TaskResult result = AuthorDisc(task, author);
            if (cutShort) {
                EXPECT_THAT(task.errors, ElementsAre(HasSubstr(path + ": the file ends before its video does")));
                // Expectations that fail in the child do not reach the test by themselves.
                // HasFailure puts them into the result that does.
                return result == TaskResult::Failed && !FileExists(image) && !HasFailure();
            }
            EXPECT_THAT(Manager().notes,
                        ElementsAre(MatchesRegex(path + ": the file is damaged, and about [0-9]\\.[0-9] "
                                                        "seconds of its pictures and about [0-9]\\.[0-9] "
                                                        "seconds of its sound were lost")));
            return result == TaskResult::Done && FileExists(image) && !HasFailure();
        })) << path;
    }
}

TEST_F(BluRayDisc, FailuresAndCancelsGiveTheirCodesAndSpoilNoLaterRun)
{
    AddShortTitles(1);
    UseMenu("gradient");
    // Each run gets a new task, so its errors are from that run alone. The causes below differ,
    // but all must end with the same code, exactly one message and no image.
    const auto expectFailure = [this](std::string_view text) {
        RecordingTask failing;
        EXPECT_EQ(AuthorDisc(failing, author), TaskResult::Failed);
        EXPECT_EQ(Manager().GetResult().first.code, BurnError::BluRayAuthoringFailed);
        EXPECT_THAT(failing.errors, ElementsAre(text));
        EXPECT_FALSE(FileExists(image));
    };
    {
        // The block ends the limit before the next case; otherwise the later runs would fail for
        // lack of space too.
        const FileSizeLimit fullDisk(20'000);
        expectFailure("Error encoding video");
    }

    // Leaves the page in place without its buttons. The pages are then thrown away and built anew,
    // because the next failure has to come from its own cause.
    Manager().GetMenuTitleSet().menuPages.front()->buttons.clear();
    expectFailure("Page 1 of the main menu has no button");
    Manager().DeleteMenuPages();
    UseMenu("gradient");

    const std::string damagedJar = GetSharedDataPath("bdmv/simpleplay/00000.jar");
    CreateFolderRecursive(GetFolderPath(damagedJar));
    // A video in place of the jar makes the file unusable. It is deleted again after the check, or
    // the runs that follow would stop at the same place.
    CopyFileReplacing(TestPath("short.mp4"), damagedJar);
    expectFailure("Unable to create Blu-ray files");
    DeleteFile(damagedJar);

    // A background that is gone by the time its page is drawn, and is no longer the one in memory.
    const std::string background = WriteTestFile("b.png", ReadBytes(WriteOneColourPng("made.png", 16)));
    ASSERT_TRUE(Manager().GetMenuTitleSet().menuPages.front()->SetBackgroundImage(background, BackgroundMode::Crop));
    ASSERT_TRUE(MenuBackground::Open(TestPath("made.png")));
    DeleteFile(background);
    expectFailure(FormatString("The disc menu could not be drawn, so nothing was written: its background %s cannot be "
                               "found.",
                               background));
    Manager().DeleteMenuPages();
    UseMenu("gradient");

    RecordingTask cancelling;
    // A stream file could still lie there from an earlier attempt, so the second status is needed
    // to show that this run is under way when it is cancelled.
    cancelling.cancelWhen = [&] { return FileExists(TestPath("work/00001.m2ts")) && cancelling.statuses.size() > 1; };
    EXPECT_EQ(AuthorDisc(cancelling, author), TaskResult::Cancelled);
    EXPECT_EQ(Manager().GetResult().first.code, BurnError::Cancelled);

    // The same author has now failed four times and been cancelled once. Success here shows that
    // nothing of those runs stuck to it.
    EXPECT_EQ(AuthorDisc(task, author), TaskResult::Done);
}

// Each frame of the source has a grey level of its own, so that the disc shows which source frame each of its frames
// is. A source whose rate is a multiple of a Blu-ray rate loses no frame that it need not, and repeats none.
TEST_F(BluRayDisc, KeepsTheMotionOfSourcesWhoseRateItHas)
{
    // Levels are 8 apart from 16 up, so the brightest is 16 + 8 * 27 = 232, still inside the range
    // of video luma.
    constexpr int kLevels = 28;
    struct Case {
        std::string rate;
        std::string shownRate;
        int framesPerPicture;
    };
    for (const auto& [rate, shownRate, framesPerPicture] :
         {Case{"24", "24/1", 1}, {"24000/1001", "24000/1001", 1}, {"50", "25/1", 2}}) {
        SCOPED_TRACE(rate);
        // The author is shared by all rounds, so the clip of the last one has to go, or 00001.m2ts
        // would again be made from it.
        Manager().DeleteTitles();
        Manager().outputMode = AuthorOutputMode::AuthorOnly;
        RunFFmpeg(FormatString("-f lavfi -i color=c=black:s=160x120:r=%s:d=2,format=yuv420p,"
                               "geq=lum='16+8*mod(N,%d)':cb=128:cr=128 -c:v libx264 -qp 0 grey.mp4",
                               rate, kLevels));
        AddClip(1, "Grey", TestPath("grey.mp4"));
        ASSERT_EQ(AuthorDisc(task, author), TaskResult::Done);

        const std::string stream = TestPath("work/00001.m2ts");
        EXPECT_THAT(RunTool({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries", "stream=r_frame_rate",
                             "-of", "csv=p=0", stream}),
                    testing::StartsWith(shownRate + "\n"));
        // The crop is the middle of a 1920x1080 picture: (1920 - 64) / 2 = 928 and (1080 - 64) / 2
        // = 508. Averaged to one pixel, each frame becomes one byte of the output.
        RunTool({"ffmpeg", "-v", "error", "-y", "-i", stream, "-vf", "crop=64:64:928:508,scale=1:1:flags=area", "-f",
                 "rawvideo", "-pix_fmt", "gray", TestPath("levels.gray")});
        const std::string levels = ReadText(TestPath("levels.gray"));
        ASSERT_GE(levels.size(), 40u);
        for (size_t i = 1; i < levels.size(); ++i) {
            // ffmpeg gives grey in full range.
            const auto frame = [&](size_t index) { return int(std::lround(uint8_t(levels[index]) * 219 / 255.0 / 8)); };
            // Level 3 is luma 40, which arrives as 28 in full range: 28 * 219 / 255 / 8 rounds
            // back to 3.
            const int before = frame(i - 1);
            const int after = frame(i);
            // The remainder handles the wrap: from level 27 to 1 is (1 - 27 + 28) % 28 = 2. A
            // repeated frame would give 0, and a lost one twice the expected step.
            ASSERT_EQ((after - before + kLevels) % kLevels, framesPerPicture) << "at frame " << i;
        }
    }
}

// Surround sound in which every channel carries the same tone folds into stereo at the level of one channel, on
// either disc, so that sound within full scale never reaches beyond it. ffmpeg decodes what the discs hold.
TEST(VideoDiscSound, FoldsSurroundIntoStereoAtTheLevelOfOneChannelOnEitherDisc)
{
    struct Case {
        std::string layout;
        double dBFS;
    };
    for (const auto& [layout, dBFS] : {Case{"5.1", -6}, {"7.1", -10.5}, {"5.1", 0}}) {
        // -6 dBFS is an amplitude of about 0.5, and 0 dBFS is 1, where any gain in the fold would
        // go past full scale.
        const double amplitude = std::pow(10.0, dBFS / 20);
        SCOPED_TRACE(FormatString("%s at %g dBFS", layout, dBFS));
        RunFFmpeg(FormatString("-f lavfi -i color=c=black:s=160x120:r=25:d=2 -f lavfi "
                               "-i aevalsrc=%.6f*sin(2*PI*1000*t):s=48000:c=%s:d=2 -c:v libx264 -preset veryfast "
                               "-c:a pcm_s24le -shortest surround.mkv",
                               amplitude, layout));
        struct Disc {
            VideoDiscKind kind;
            std::string stream;
        };
        for (const auto& [kind, stream] :
             {Disc{VideoDiscKind::BluRay, "bd/00001.m2ts"}, Disc{VideoDiscKind::Dvd, "dvd/VIDEO_TS/VTS_01_1.VOB"}}) {
            SCOPED_TRACE(stream);
            std::filesystem::remove_all(TestPath(GetFolderPath(stream)));
            LMovieAuthor author;
            author.Create(kind, TestPath(kind == VideoDiscKind::BluRay ? "bd" : "dvd"), "FILM",
                          std::string(kVideoOutputSection));
            author.GetManager()->outputMode = AuthorOutputMode::AuthorOnly;
            author.GetManager()->GetTitle(1).AddSegment("Surround", TestPath("surround.mkv"),
                                                        std::make_shared<LChapterList>());
            RecordingTask task;
            ASSERT_EQ(AuthorDisc(task, author), TaskResult::Done);

            // Decoded to floats, so that a peak above 1 stays visible instead of being clipped to
            // it.
            RunTool({"ffmpeg", "-v", "error", "-y", "-i", TestPath(stream), "-map", "0:a", "-f", "f32le",
                     TestPath("sound.f32")});
            const LByteBuffer bytes = ReadBytes(TestPath("sound.f32"));
            std::vector<float> samples(bytes.size() / sizeof(float));
            std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
            // Two seconds in stereo would be 192000 samples. The check keeps a nearly empty stream
            // from passing as quiet sound.
            ASSERT_GT(samples.size(), 48000u);
            float peak = 0;
            for (const float sample : samples)
                peak = std::max(peak, std::abs(sample));
            // Two equal channels added without scaling would already come out 6 dB too loud, far
            // outside this half decibel.
            EXPECT_NEAR(20 * std::log10(peak), dBFS, 0.5);
            EXPECT_LE(peak, kind == VideoDiscKind::BluRay ? 1.0f : 1.02f); // AC-3 is not exact
        }
    }
}

// Whether the clip of MakeClipWithSilences is authored on a disc of the kind without a note of loss, and keeps its
// silences and its tone where they were, as ffmpeg decodes the disc's stream.
bool AuthorsWithoutLoss(VideoDiscKind kind, const std::string& stream, const std::string& clip, double seconds)
{
    std::filesystem::remove_all(TestPath(GetFolderPath(stream)));
    LMovieAuthor author;
    // The author wants the top folder: "dvd/VIDEO_TS" is cut to "dvd". For "bd" there is no slash
    // to find, and substr then keeps the whole name.
    author.Create(kind, TestPath(GetFolderPath(stream).substr(0, GetFolderPath(stream).find('/'))), "FILM",
                  std::string(kVideoOutputSection));
    author.GetManager()->outputMode = AuthorOutputMode::AuthorOnly;
    author.GetManager()->GetTitle(1).AddSegment("Quiet", clip, std::make_shared<LChapterList>());
    RecordingTask task;
    if (AuthorDisc(task, author) != TaskResult::Done)
        return false;
    // Told here: the child's failures do not reach the test.
    EXPECT_THAT(author.GetManager()->notes, ElementsAre());
    // Both discs are brought to 48000 Hz in stereo, the form that the check of the silences is
    // told to expect.
    RunTool({"ffmpeg", "-v", "error", "-y", "-i", TestPath(stream), "-map", "0:a", "-ac", "2", "-ar", "48000", "-f",
             "f32le", TestPath("sound.f32")});
    const LByteBuffer bytes = ReadBytes(TestPath("sound.f32"));
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    const testing::AssertionResult kept = KeepsItsSilences(samples, 48000, 2, seconds);
    EXPECT_TRUE(kept);
    // The return value is what gets out of the child process, so both conditions are repeated in
    // it.
    return author.GetManager()->notes.empty() && kept;
}

// Vorbis codes digital silence in packets of a byte or two, which may be all zero bits. A film whose sound starts,
// pauses and ends in such silence is whole in every container: either disc is told of no loss, and keeps the silences
// and the tone where they were.
TEST(VideoDiscSound, SilenceThatACodecCodesInZerosIsNoLossOnEitherDisc)
{
    constexpr double kSeconds = 4;
    for (const std::string name : {"vorbis.ogv", "vorbis.webm", "vorbis.mkv"}) {
        // Ogg gets Theora and the other two get VP8, while the sound is Vorbis in all three.
        const std::string pictures = name.ends_with(".ogv") ? "-c:v libtheora" : "-c:v libvpx";
        const std::string clip = MakeClipWithSilences(
            name, {.seconds = kSeconds, .size = "160x120", .options = pictures + " -c:a libvorbis -ac 2"});
        for (const auto& [kind, stream] : {std::pair{VideoDiscKind::BluRay, "bd/00001.m2ts"},
                                           std::pair{VideoDiscKind::Dvd, "dvd/VIDEO_TS/VTS_01_1.VOB"}}) {
            EXPECT_TRUE(PassesWithinLimits([&] { return AuthorsWithoutLoss(kind, stream, clip, kSeconds); }))
                << name << " on " << stream;
        }
    }
}

TEST_F(BluRayDisc, FailsWhenAVideoChangesWhileItIsRead)
{
    const std::string clip = MakeClip("long.mp4", {.seconds = 20, .size = "32x24"});
    AddClip(1, "Long", clip);
    bool truncated = false;
    task.cancelWhen = [&] {
        // The callback serves as a hook into the running job. Once progress passes a tenth,
        // exchange lets the file be cut to a quarter a single time, and the constant false means
        // that the run is not cancelled.
        if (task.progress > 0.1 && !std::exchange(truncated, true))
            std::filesystem::resize_file(clip, *GetFileSize(clip) / 4);
        return false;
    };
    EXPECT_EQ(AuthorDisc(task, author), TaskResult::Failed);
    EXPECT_TRUE(truncated);
    EXPECT_EQ(Manager().GetResult().first.code, BurnError::SourceChanged);
    EXPECT_THAT(Manager().GetResult().first.message, HasSubstr("long.mp4: Modified while the disc was being written"));
    // The change is told through the manager's result, and must not appear a second time among the
    // errors of the task.
    EXPECT_THAT(task.errors, testing::Not(testing::Contains(HasSubstr("Modified while"))));
    EXPECT_FALSE(FileExists(image));
}

// A player sets its decoders up from these bytes, which libbluray only passes on.
TEST(Playlist, DescribesTheStreamsAndKeepsToTheLimitOfMarks)
{
    constexpr size_t kFirstItem = 68;
    constexpr size_t kItemSize = 82;
    // Clip 2 keeps the NTSC rate given here, so the first four clips have four different rates.
    std::vector<PlaylistClip> clips(12, {.lengthMs = 100'000, .frameRate = kNtscFrameRate, .chapterTicks = {}});
    clips[0].frameRate = kFilmFrameRate;
    clips[1].frameRate = kPalFrameRate;
    clips[3].frameRate = kCinemaFrameRate;
    for (PlaylistClip& clip : clips) {
        // 99 chapters one second apart, at 90000 ticks a second, fit in the 100 seconds of a clip.
        // Twelve clips ask for 12 * 99 = 1188 marks, 189 more than the 999 that the file may hold.
        for (int second = 0; second < 99; ++second)
            clip.chapterTicks.push_back(second * 90'000);
    }

    const LByteBuffer file = MakePlaylist(clips);
    // Twelve items of equal size, 6 bytes ahead of the marks, then 999 marks of 14 bytes each.
    ASSERT_EQ(file.size(), kFirstItem + 12 * kItemSize + 6 + 999 * 14);
    const auto videoByte = [&](size_t item) { return file[kFirstItem + item * kItemSize + 62]; };
    // The low half of the byte differs with each of the four rates, while the high half is 6 for
    // the film and cinema rates and 4 for PAL and NTSC.
    EXPECT_THAT((std::array{videoByte(0), videoByte(1), videoByte(2), videoByte(3)}),
                ElementsAre(0x61, 0x43, 0x44, 0x62));
    EXPECT_EQ(file[kFirstItem + 78], 0x34) << "stereo at 96 kHz";
    // The byte is the fourth of the last mark and holds the clip's index, counted from 0. Cutting
    // the list off after 999 would have ended it at clip 10, since eleven clips already ask for
    // 1089.
    EXPECT_EQ(file[file.size() - 11], 11) << "the last clip still has its mark";
}

} // namespace
} // namespace tolvane::test
