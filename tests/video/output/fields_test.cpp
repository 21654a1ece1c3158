#include "tests/video/output/disc_titles.h"
#include "video/input/clip_sequence.h"
#include "video/input/decoders/libav_video_decoder.h"
#include "video/output/picture_rules.h"

namespace tolvane::test {
namespace {

// Of two rows of the title's first frame, one of each field, where every disc has the picture.
std::pair<int, int> LumaOfTwoFields(const std::string& title, int y)
{
    const std::string rows =
        RunFFmpeg(FormatString("-i %s -frames:v 1 -vf crop=2:2:360:%d -pix_fmt gray -f rawvideo -", title, y));
    EXPECT_EQ(rows.size(), 4U);
    return rows.size() == 4 ? std::pair{int(uint8_t(rows[0])), int(uint8_t(rows[2]))} : std::pair{0, 0};
}

// Joined as the authoring joins the clips of a DVD title: each is fitted to the disc first.
MediaSources JoinClips(const std::string& path, int count, const LVideoOutputSettings& settings)
{
    const LClipSequenceItem clip(path);
    std::vector<LClipSequenceItem> clips(size_t(count), clip);
    const auto fit = [&](const LVideoSource& clip) { return FitPictures(clip, GetDvdPictureRules(settings.vob)); };
    LSilentTaskContext task;
    return CreateClipSequence(task, std::move(clips), 48000, 2, {}, fit);
}

TEST(DiscTitle, KeepsTheFieldsOfAnInterlacedSourceWhenAskedToOnEitherDisc)
{
    const std::string mpeg2 = "-c:v mpeg2video -q:v 2 -flags +ildct+ilme -top 1";
    const std::string h264 = "-c:v libx264 -preset veryfast -flags +ildct+ilme -top 1";
    const std::string proRes = "-c:v prores_ks -flags +ildct -top 1";
    struct Case {
        const char* size;
        bool bluRay;
        int row; // even, in the middle of the picture
        std::string codec;
        const char* file;
        ReaderOrder reader = ReaderOrder::FFmpegFirst;
        int clips = 1; // joined into one title
    };
    const Case cases[] = {
        {"720x576", false, 288, mpeg2, "fields.mkv"},
        {"1920x1080", false, 288, mpeg2, "fields.mkv"},
        {"1920x1080", true, 540, mpeg2, "fields.mkv"},
        {"720x576", true, 540, mpeg2, "fields.mkv"},
        {"1920x796", false, 288, mpeg2, "fields.mkv"}, // bars of an odd number of rows
        // Our own reader, which gives the fields as they are decoded.
        {"720x576", false, 288, proRes, "fields.mov", ReaderOrder::OwnFirst},
        {"1920x1080", true, 540, proRes, "fields.mov", ReaderOrder::OwnFirst},
        {"1920x1080", false, 288, h264, "fields.mp4", ReaderOrder::OwnFirst},
        {"720x576", true, 540, h264, "fields.mp4", ReaderOrder::OwnFirst},
        // A DVD title of several clips.
        {"720x576", false, 288, mpeg2, "fields.mkv", ReaderOrder::FFmpegFirst, 2},
        {"1920x1080", false, 288, h264, "fields.mp4", ReaderOrder::FFmpegFirst, 2},
    };
    kUseLibavcodec.Set(true);
    // The top field white and the bottom one black: a picture made of one of them, or of both blended, is all grey.
    for (const auto& [size, bluRay, row, codec, file, reader, clips] : cases) {
        SCOPED_TRACE(testing::Message() << size << " " << codec << " " << file << " " << clips
                                        << (bluRay ? " on Blu-ray" : " on DVD"));
        RunFFmpeg(FormatString("-y -f lavfi -i color=s=%s:r=25:d=0.4,format=gray,geq=lum='if(mod(Y\\,2)\\,16\\,235)' "
                               "-pix_fmt yuv420p %s %s",
                               size, codec, file));
        LVideoOutputSettings settings = bluRay ? LVideoOutputSettings(ContainerType::M2ts) : DvdSettings();
        settings.vob.interlaced = true;
        LSilentTaskContext task;
        const MediaSources source =
            clips > 1 ? JoinClips(TestPath(file), clips, settings) : OpenMediaFile(task, TestPath(file), reader);
        const std::string title = EncodeTitle(source, bluRay ? "00001.m2ts" : "title.vob", settings);
        // Interlaced, top field first.
        EXPECT_THAT(Probe(title, "v", "frame=interlaced_frame,top_field_first"), testing::Each("1,1"));
        const auto [top, bottom] = LumaOfTwoFields(title, row);
        EXPECT_GT(top, 200);
        EXPECT_LT(bottom, 50);
        ExpectCleanDecoding(title);
    }
}

// The colours of 4:2:0 are shared by two rows of a field, and never by the two fields.
TEST(DiscTitle, KeepsTheColoursOfEachFieldApart)
{
    struct Case {
        const char* size;
        bool bluRay;
        int row; // of the colours, even
    };
    const Case cases[] = {
        {"720x576", false, 144}, {"1920x1080", true, 270}, {"1920x1080", false, 144}, {"1920x804", false, 144}};
    for (const auto& [size, bluRay, row] : cases) {
        SCOPED_TRACE(testing::Message() << size << (bluRay ? " on Blu-ray" : " on DVD"));
        // The top field red, the bottom one blue.
        RunFFmpeg(FormatString("-y -f lavfi -i color=s=%s:r=25:d=0.4,format=gbrp,"
                               "geq=r='if(mod(Y\\,2)\\,0\\,255)':g=0:b='if(mod(Y\\,2)\\,255\\,0)' "
                               "-c:v prores_ks -pix_fmt yuv422p10le -flags +ildct -top 1 fields.mov",
                               size));
        LVideoOutputSettings settings = bluRay ? LVideoOutputSettings(ContainerType::M2ts) : DvdSettings();
        settings.vob.interlaced = true;
        LSilentTaskContext task;
        const std::string title = EncodeTitle(OpenMediaFile(task, TestPath("fields.mov"), ReaderOrder::OwnFirst),
                                              bluRay ? "00001.m2ts" : "title.vob", settings);
        const std::string red = RunFFmpeg(FormatString(
            "-i %s -frames:v 1 -vf format=yuv420p,extractplanes=v,crop=2:2:180:%d -f rawvideo -", title, row));
        ASSERT_EQ(red.size(), 4U);
        EXPECT_GT(int(uint8_t(red[0])), 200); // red, much
        EXPECT_LT(int(uint8_t(red[2])), 140); // blue, little
    }
}

} // namespace
} // namespace tolvane::test
