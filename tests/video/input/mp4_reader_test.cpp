/*
 * These tests check the program's own MP4 and MOV reading, from the box tables through LMp4Reader
 * to decoded frames and samples. Clips made by the FFmpeg command are compared with what ffprobe
 * lists or FFmpeg decodes. To reach damaged or extreme files, many tests patch single fields of a
 * good clip in place, at offsets counted from the four letters of a box type, or build boxes with
 * Box and Words. Such patches keep the length of the file, so that the other offsets stay true.
 * Where a test damages a file, it often opens the whole one as well, to show that the refusal
 * comes from the damage.
 */
#include "base/settings.h"
#include "tests/support/files.h"
#include "tests/support/limited_run.h"
#include "tests/support/recording_task.h"
#include "tests/support/tools.h"
#include "tests/support/video_clips.h"
#include "video/input/codec_config.h"
#include "video/input/decoders/prores_decoder.h"
#include "video/input/mp4/decoded_video_source.h"
#include "video/input/mp4/mp4_reader.h"
#include "video/input/open_media.h"
#include "video/input/video_index.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace tolvane::test {
namespace {

using testing::ElementsAre;

// Without a number, a selector goes by the kind of track alone.
constexpr Mp4TrackSelector kVideo{Mp4TrackKind::Video};
constexpr Mp4TrackSelector kSound{Mp4TrackKind::Sound};

// The size comes first, big-endian, and counts its own four bytes and the four of the type: a
// payload of 4 bytes gives 12. Boxes are nested by passing the result of one call as payload to
// another.
std::string Box(std::string_view type, std::string_view payload)
{
    ByteWriter out;
    out.U32Be(8 + payload.size());
    out.Text(type);
    out.Text(payload);
    return std::string(AsText(out.Data()));
}

// Box fields are big-endian. The version and the flags of a box share one word, with the version
// in the top byte.
std::string Words(std::initializer_list<uint32_t> values)
{
    ByteWriter out;
    for (const uint32_t value : values)
        out.U32Be(value);
    return std::string(AsText(out.Data()));
}

// Both spans must be equally long, because b is indexed by the size of a; the caller asserts it
// first. Equal inputs divide by zero and give infinity, which passes any lower limit. A result of
// 50 means a mean squared error of about 0.65.
double Psnr(ByteSpan a, ByteSpan b)
{
    double squares = 0;
    for (size_t i = 0; i < a.size(); ++i)
        squares += std::pow(a[i] - b[i], 2);
    return 10 * std::log10(255.0 * 255 * double(a.size()) / squares);
}

// FFmpeg decodes to planes. BT.709 is applied here, because its scaler would stretch the chroma of an odd width.
LByteBuffer DecodeToBgraWithFFmpeg(const std::string& name, LSize size, bool is444)
{
    RunFFmpeg(FormatString("-i %s -pix_fmt yuva%dp10le -f rawvideo planes.raw", name, is444 ? 444 : 422));
    const LByteBuffer planes = ReadBytes(TestPath("planes.raw"));
    // With 4:2:2 two pixels share a chroma sample and an odd width rounds up, so 201 pixels have
    // 101. The height is not halved.
    const int chromaWidth = is444 ? size.width : (size.width + 1) / 2;
    // The samples are 10-bit values in two bytes, the low byte first.
    const auto sample = [](ByteSpan plane, int index) { return double(plane[2 * index] | plane[2 * index + 1] << 8); };

    ByteWriter out;
    // Each turn of the loop takes one whole frame, whose planes follow each other as luma, Cb, Cr
    // and alpha.
    for (ByteReader in(planes); !in.AtEnd();) {
        const ByteSpan ys = in.Bytes(2 * size.width * size.height), cbs = in.Bytes(2 * chromaWidth * size.height);
        const ByteSpan crs = in.Bytes(cbs.size()), alphas = in.Bytes(ys.size());
        for (int i = 0; i < size.width * size.height; ++i) {
            // The division gives the row before it is multiplied. At a width of 201, pixel 205 is
            // column 4 of row 1, and its chroma sample is 101 + 2 = 103.
            const int chroma = is444 ? i : i / size.width * chromaWidth + i % size.width / 2;
            // In 10-bit video range black is 64 and white 940, a span of 876, while chroma is
            // centred on 512 with a span of 896. Alpha uses the full range up to 1023.
            const double y = (sample(ys, i) - 64) / 876;
            const double cb = (sample(cbs, chroma) - 512) / 896, cr = (sample(crs, chroma) - 512) / 896;
            // The order is blue, green, red, alpha, as in the BGRA that the decoder gives.
            // Clamping comes before rounding, because noise can push a level outside 0 to 1.
            for (const double level :
                 {y + 1.8556 * cb, y - 0.1873 * cb - 0.4681 * cr, y + 1.5748 * cr, sample(alphas, i) / 1023})
                out.U8(std::lround(255 * std::clamp(level, 0.0, 1.0)));
        }
    }
    return out.Take();
}

// With the times that FFmpeg gives them, also where an edit list moves them or leaves some out; but where the edit
// starts between two pictures, FFmpeg moves the first that it shows to the start of the edit, and here each keeps its
// time, later by less than a picture.
TEST(Mp4Reader, GivesThePacketsThatFFprobeLists)
{
    for (const char* options : {"-c:v libx264 -g 12", "-c:v mpeg4 -bf 2 -movflags faststart -f mov",
                                "-c:v libx265 -x265-params log-level=none:bframes=4 -g 7 -tag:v hvc1",
                                "-c:v libx264 -vf trim=start=0.3", "cut"}) {
        SCOPED_TRACE(options);
        const bool cut = options == std::string_view("cut");
        // For the cut, the key frame distance of 60 covers the whole clip of 2 s. Copying from 1.3
        // s therefore has to start at an earlier key frame and hide what comes before the cut with
        // an edit list.
        MakeClip(cut ? "whole.mp4" : "clip.mp4",
                 {.seconds = 2, .rate = "30000/1001", .options = cut ? "-g 60" : options});
        if (cut)
            RunFFmpeg("-ss 1.3 -i whole.mp4 -c copy clip.mp4");
        const std::string clip = TestPath("clip.mp4");
        const std::string file = ReadText(clip);
        const std::string listing = RunTool({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                                             "packet=pts,dts,size,pos,flags", "-of", "csv=p=0", clip});
        LMp4Reader reader(clip, kVideo);
        EXPECT_NEAR(reader.GetFrameRate(), 29.97, 0.001);

        LMediaPacket packet;
        std::optional<int64_t> later;
        for (const std::string_view line : SplitLines(listing)) {
            const auto fields = Split(line, ',');
            ASSERT_TRUE(reader.ReadPacket(packet));
            // The first packet sets the shift and all others must have the same one, in pts and
            // dts alike. A shift that changed along the way would fail even if it were small.
            later = later.value_or(packet.pts - ParseNumber(fields[0]));
            EXPECT_EQ(packet.pts, ParseNumber(fields[0]) + *later);
            EXPECT_EQ(packet.dts, ParseNumber(fields[1]) + *later);
            // Fields 2 and 3 are the size and the position in the file, so the packet must hold
            // exactly the bytes found there.
            EXPECT_TRUE(AsText(packet.data) == file.substr(ParseNumber(fields[3]), ParseNumber(fields[2])));
            EXPECT_EQ(packet.IsKeyFrame(), fields[4].starts_with("K"));
        }
        EXPECT_FALSE(reader.ReadPacket(packet));
        constexpr int64_t kPicture = 1001; // in the track's time scale of 30000
        // An empty optional compares as less than any number and equal to none, so a listing
        // without packets fails in either branch.
        if (cut) {
            EXPECT_GT(later, 0);
            EXPECT_LT(later, kPicture);
        } else {
            EXPECT_EQ(later, 0);
        }
    }
}

// The frames before the cut are decoded for those after it, and not shown.
TEST(Mp4Video, ShowsWhatTheEditListShows)
{
    // The key frames are 2 s apart, so the copy starts with the one at 0 and carries more than a
    // second of pictures that only the decoder needs.
    MakeClip("whole.mp4", {.seconds = 4, .options = "-c:v libx264 -g 50"});
    RunFFmpeg("-ss 1.3 -i whole.mp4 -c copy cut.mp4");
    SetSetting("Conversions", "UseLibavcodec", "1");
    const std::string counted = RunTool({"ffprobe", "-v", "error", "-select_streams", "v", "-count_frames",
                                         "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", "cut.mp4"});
    const std::vector<int64_t> times = ReadFrameTimes(OpenMp4VideoSource(TestPath("cut.mp4")));
    ASSERT_EQ(times.size(), size_t(ParseNumber(counted)));
    // The edit starts 20 ms into the picture at 1.28 s; the next one is shown first, at its own time.
    EXPECT_EQ(times.front(), 20);
    // The rest follow 40 ms apart without a gap. The 67 pictures from 1.32 s to the end at 4 s put
    // the last one at 20 + 66 * 40 = 2660 ms.
    EXPECT_EQ(times.back(), 20 + int64_t(times.size() - 1) * 40);
}

TEST(Mp4Reader, DescribesAndSelectsTracks)
{
    // Input 0 gives the pictures and input 1 the sound, which is mapped three times, each with its
    // own codec.
    MakeClip("flat.mov", {.options = "-map 0 -map 1 -map 1 -map 1 -c:v libx264 -vf setsar=4/3 -c:a:0 aac -ac:a:0 2 "
                                     "-c:a:1 pcm_s16le -c:a:2 ac3"});
    RunFFmpeg("-i flat.mov -map 0 -c copy -metadata:s:v rotate=270 clip.mov");
    const std::string path = TestPath("clip.mov");

    const LMp4Reader video(path, kVideo);
    EXPECT_EQ(video.GetVideo().codec, Mp4VideoCodec::H264);
    EXPECT_EQ(video.GetVideo().pixelAspect, (LRational{4, 3}));
    EXPECT_EQ(video.GetRotation(), 90); // the command counts anticlockwise
    EXPECT_NEAR(video.GetDuration(), 1000, 30);

    const LMp4Reader first(path, kSound);
    EXPECT_EQ(first.GetAudio().codec, Mp4AudioCodec::Aac);
    EXPECT_THAT(first.GetCodecConfig().first(2), ElementsAre(0x11, 0x90));
    // The number counts all tracks of the file from 1, the pictures included: 1 is H.264, 2 AAC, 3
    // PCM and 4 AC-3. The fourth is there, but the reader does not take it, which looks the same
    // as no track.
    EXPECT_EQ(LMp4Reader(path, {Mp4TrackKind::Sound, 3}).GetAudio().codec, Mp4AudioCodec::Pcm);
    EXPECT_TRUE(LMp4Reader(path, {Mp4TrackKind::Sound, 4}).HasNoTrack());

    EXPECT_EQ(LMp4Reader(MakeClip("a.mp4", {.options = "-vn -c:a mp2"}), kSound).GetAudio().codec,
              Mp4AudioCodec::MpegLayer1Or2);
    EXPECT_EQ(LMp4Reader(MakeClip("b.mp4", {.options = "-vn -c:a libmp3lame"}), kSound).GetAudio().codec,
              Mp4AudioCodec::Mp3);
}

TEST(Mp4Reader, CountsTheSamplesOfAFragmentedFileWhichIsThenRefused)
{
    const std::string path = MakeClip("clip.mov", {.options = "-c:v prores_ks -movflags frag_keyframe+empty_moov"});
    // With empty_moov the movie box lists no samples, so the count and the duration have to be
    // gathered from the fragments.
    const LMp4Reader reader(path, kVideo);
    EXPECT_TRUE(reader.IsFragmented());
    EXPECT_EQ(reader.GetSampleCount(), 25u);
    EXPECT_NEAR(reader.GetDuration(), 1000, 30);
    EXPECT_TRUE(OpenMp4VideoSource(path).IsFailed());
}

// FFmpeg takes a track without a timescale for one of a frame a second, and gives each sample of a track whose
// samples last no time the length of the whole track: a clip of seconds would become a long still either way.
TEST(Mp4Reader, RefusesATrackWhoseTimesCannotBeTold)
{
    const std::string whole = ReadText(MakeClip("clip.mov", {.seconds = 2, .options = "-c:v libx264 -c:a pcm_s16le"}));
    const auto withoutTimescale = [](std::string file) {
        // The first such box belongs to the pictures. From its type, 4 bytes of type, 4 of version
        // and flags and two times of 4 bytes lead to the timescale at 16. This holds for version
        // 0, where the times have 32 bits.
        const size_t header = file.find("mdhd");
        file.replace(header + 16, 4, 4, '\0'); // after the version, the flags and two times
        return file;
    };
    const auto withSamplesOfNoTime = [](std::string file) {
        const size_t table = file.find("stts") + 8; // at the count of runs
        ByteReader in(AsBytes(std::string_view(file).substr(table)));
        // Each run is a count of samples and the duration of one, 8 bytes together. The first
        // duration lies 8 bytes after the count of runs and the next at 16. Only the durations are
        // cleared, so the number of samples stays right.
        for (uint32_t run = 0, runs = in.U32Be(); run < runs; ++run)
            file.replace(table + 8 + 8 * run, 4, 4, '\0');
        return file;
    };
    for (const auto& damage : {std::function(withoutTimescale), std::function(withSamplesOfNoTime)}) {
        const std::string path = WriteTestFile("broken.mov", damage(whole));
        EXPECT_TRUE(LMp4Reader(path, kVideo).HasUntimedTrack());
        // Every way to open or index the file has to refuse it, also those that use FFmpeg. The
        // limits make the test fail, and not hang, if one of them starts to work through the
        // endless still.
        EXPECT_TRUE(PassesWithinLimits([&] {
            LSilentTaskContext task;
            VideoIndex index;
            return OpenMediaFile(task, path).video.IsFailed() && OpenVideoSource(task, path).IsFailed() &&
                   OpenVideoSourceFromComponent(path).IsFailed() &&
                   IndexVideoFile(task, path, index) == TaskResult::Failed;
        }));
    }
    // The unharmed clip shows that the flag comes from the damage alone.
    EXPECT_FALSE(LMp4Reader(WriteTestFile("whole.mov", whole), kVideo).HasUntimedTrack());
}

// A run can claim millions of samples without spending a byte of the file on any of them.
TEST(Mp4Reader, KeepsToTheFragmentSamplesThatTheFileHolds)
{
    const std::string clip = ReadText(
        MakeClip("clip.mp4",
                 {.seconds = 0.2, .withSound = false, .options = "-c:v libx264 -movflags frag_keyframe+empty_moov"}));
    // The search finds the type, and the size of the box lies four bytes before it. What is kept
    // is the part before the first fragment, so the test can add fragments of its own.
    const std::string movie = clip.substr(0, clip.find("moof") - 4);
    ASSERT_NE(movie.find("mvex"), std::string::npos);

    constexpr uint32_t kDataOffset = 0x1, kSizes = 0x200, kDefaultSize = 0x10, kBaseIsFragment = 0x20000;
    // The track header holds the flags, the track number 1 and the default sample size. The run
    // holds its flags, the number of samples and a data offset of 0, followed by the entries if
    // the flags announce them.
    const auto fragment = [](uint32_t runFlags, uint32_t count, uint32_t defaultSize, std::string_view entries = {}) {
        const std::string header = Words({kBaseIsFragment | kDefaultSize, 1, defaultSize});
        const std::string run = Words({runFlags | kDataOffset, count, 0}) + std::string(entries);
        return Box("moof", Box("mfhd", Words({0, 1})) + Box("traf", Box("tfhd", header) + Box("trun", run)));
    };
    const auto times = [](int count, std::string_view each) {
        std::string all;
        for (; count > 0; --count)
            all += each;
        return all;
    };
    struct Case {
        std::string fragments;
        uint32_t samples;
    };
    // Three runs of 8,388,607 samples would claim 25 million. In the last case a small run of
    // empty samples still counts, as do two listed sizes of 0 and 1000 samples of one byte, for
    // which the file has room: 100 + 2 + 1000 = 1102.
    const Case cases[] = {
        {times(3, fragment(0, 8'388'607, 0)), 0},        // of no size
        {times(3, fragment(0, 8'388'607, 1)), 0},        // more bytes than the file has
        {fragment(kSizes, 8'388'607, 0, Words({3})), 0}, // sizes listed for the first alone
        {fragment(0, 100, 0) + fragment(kSizes, 2, 0, Words({0, 0})) + fragment(0, 1000, 1), 1102},
    };
    for (const auto& [fragments, samples] : cases) {
        const std::string path = WriteTestFile("fragments.mp4", movie + fragments + Box("mdat", std::string(1000, 0)));
        // The limits catch a reader that sets aside memory for the samples a run claims before it
        // checks them against the file.
        EXPECT_TRUE(PassesWithinLimits([&] {
            const LMp4Reader reader(path, kVideo);
            return reader.IsFragmented() && reader.GetSampleCount() == samples && OpenMp4VideoSource(path).IsFailed();
        })) << samples;
    }
}

// Such counts cost a walk over every sample they claim, at opening.
TEST(Mp4Reader, RefusesSamplesThatTheFileCannotHold)
{
    const std::string whole =
        ReadText(MakeClip("clip.mov", {.seconds = 0.2, .withSound = false, .options = "-c:v mpeg4 -bf 2 -f mov"}));
    ASSERT_NE(whole.find("elst"), std::string::npos);
    // The field here is the size shared by all samples. The number of samples follows 4 bytes
    // later and the list of sizes 8 bytes later, and the list is used only where the shared size
    // is 0.
    const size_t sizes = whole.find("stsz") + 8; // after the version and the flags
    const auto patched = [&](std::string_view bytes, size_t at) {
        std::string file = whole;
        file.replace(at, bytes.size(), bytes);
        return WriteTestFile("patched.mov", file);
    };
    // An empty patch writes the clip unchanged, which proves that the clip is readable before it
    // is damaged.
    ASSERT_FALSE(LMp4Reader(patched("", 0), kVideo).HasNoTrack());
    const std::pair<std::string, size_t> cases[] = {
        {std::string("\0\0\0\1\xE7\xFB\x67\xAB", 8), sizes}, // one byte each, for 3,892,012,971 samples
        {"\xFF\xFF\xFF\x00", sizes + 8},                     // a listed size of 4 GB
    };
    for (const auto& [bytes, at] : cases) {
        const std::string path = patched(bytes, at);
        EXPECT_TRUE(LMp4Reader(path, kVideo).HasNoTrack());
        EXPECT_TRUE(OpenMp4VideoSource(path).IsFailed());
    }
}

// A track whose tables cannot place or time its samples would read as nothing, and a title would burn silent or
// empty: the file is damaged instead, and opening it says so where FFmpeg cannot read it either.
TEST(Mp4Reader, RefusesATrackWhoseSampleTablesAreMissingOrDisagree)
{
    const std::string whole = ReadText(
        MakeClip("clip.mov", {.seconds = 1, .size = "64x48", .options = "-c:v prores_ks -c:a pcm_s16le -ac 2"}));
    // The index follows the media data; the video track comes first, then the sound track.
    const auto tableAt = [&](std::string_view type, Mp4TrackKind kind) {
        // Searching from the movie box on keeps the same four letters in the media data from being
        // taken for a table. The second match belongs to the sound.
        const size_t first = whole.find(type, whole.rfind("moov"));
        return kind == Mp4TrackKind::Video ? first : whole.find(type, first + 1);
    };
    // Takes the position of a type, as tableAt gives it, and reads the size in the four bytes
    // before it. The size is counted from there, so the box ends at type - 4 + size.
    const auto sizeAt = [&](size_t type) { return size_t(ByteReader(AsBytes(whole).subspan(type - 4)).U32Be()); };
    // After the type, the version and flags, and the count of entries.
    const auto zeroEntries = [&](std::string_view type) {
        return [=](std::string file, Mp4TrackKind kind) {
            const size_t at = tableAt(type, kind);
            // The count stays and only the entries become zero. A table of 3 offsets has a size of
            // 28, so bytes 12 to 24 after the start of the type are cleared.
            std::fill(file.begin() + ptrdiff_t(at + 12), file.begin() + ptrdiff_t(at - 4 + sizeAt(at)), '\0');
            return file;
        };
    };
    const auto removed = [&](std::string_view type) {
        // Readers skip a box of type free. Renaming the table takes it away without moving
        // anything, so the chunk offsets stay right.
        return [=](std::string file, Mp4TrackKind kind) { return file.replace(tableAt(type, kind), 4, "free"); };
    };
    const auto moreSizesStated = [&](std::string file, Mp4TrackKind kind) {
        // In this box the size shared by all samples comes before the count, so the count is at 12
        // and not at 8.
        const size_t count = tableAt("stsz", kind) + 12;
        const uint32_t stated = ByteReader(AsBytes(whole).subspan(count)).U32Be();
        return file.replace(count, 4, Words({stated + 10}));
    };
    // Zeros from within the sample-to-chunk table to the end of the track's tables: as a copy that lost its last bytes
    // leaves the last track.
    const auto zerosFromChunkRuns = [&](std::string file, Mp4TrackKind kind) {
        // Runs begin at 12 and take 12 bytes each. Clearing from 40 keeps two whole runs and the
        // first chunk of the third, so the table starts out plausible and breaks off in the middle
        // of an entry.
        const size_t tables = whole.rfind("stbl", tableAt("stsc", kind));
        std::fill(file.begin() + ptrdiff_t(tableAt("stsc", kind) + 40),
                  file.begin() + ptrdiff_t(tables - 4 + sizeAt(tables)), '\0');
        return file;
    };
    using Damage = std::function<std::string(std::string, Mp4TrackKind)>;
    // The last member is false unless a row sets it. It marks the damage that FFmpeg cannot get
    // round, where opening the file must fail as a whole.
    const struct {
        const char* what;
        Damage damage;
        Mp4TrackKind kind;
        bool unreadableToFFmpeg = false;
    } cases[] = {
        {"zeros from its chunk runs on", zerosFromChunkRuns, Mp4TrackKind::Sound, true},
        {"zeros from its chunk runs on", zerosFromChunkRuns, Mp4TrackKind::Video, true},
        {"zeroed chunk offsets", zeroEntries("stco"), Mp4TrackKind::Sound},
        {"zeroed chunk offsets", zeroEntries("stco"), Mp4TrackKind::Video},
        {"zeroed chunk runs", zeroEntries("stsc"), Mp4TrackKind::Sound},
        {"zeroed times", zeroEntries("stts"), Mp4TrackKind::Sound},
        {"more sizes stated than listed", moreSizesStated, Mp4TrackKind::Video},
        {"no sizes", removed("stsz"), Mp4TrackKind::Sound},
        {"no chunk offsets", removed("stco"), Mp4TrackKind::Video},
    };
    for (const auto& [what, damage, kind, unreadableToFFmpeg] : cases) {
        const bool video = kind == Mp4TrackKind::Video;
        SCOPED_TRACE(testing::Message() << what << (video ? " of the pictures" : " of the sound"));
        const std::string path = WriteTestFile("damaged.mov", damage(whole, kind));
        const LMp4Reader damaged(path, {kind});
        // A damaged track also counts as none, so a caller that only asks for a track does not
        // read from it. The damage is a separate answer, which lets the error be told apart from a
        // file that has no such track.
        EXPECT_TRUE(damaged.HasDamagedTrack() && damaged.HasNoTrack());
        // Damage to one track must not spread to the other, whose tables are whole.
        const LMp4Reader other(path, {video ? Mp4TrackKind::Sound : Mp4TrackKind::Video});
        EXPECT_FALSE(other.HasDamagedTrack() || other.HasNoTrack());
        if (video)
            EXPECT_EQ(OpenMp4VideoSource(path).GetError(), VideoError::Damaged);
        else
            EXPECT_EQ(OpenMp4AudioTrack(path)->GetState(), SoundState::Corrupt);
        if (!unreadableToFFmpeg)
            continue;
        RecordingTask task;
        // The video source carries the error even where it is the sound that is damaged, and the
        // user is told exactly once.
        EXPECT_EQ(OpenMediaFile(task, path).video.GetError(), VideoError::Damaged);
        EXPECT_THAT(task.errors, ElementsAre(testing::HasSubstr("The file " + path + " is damaged")));
    }
    // Both tracks of the unharmed clip must read, or the refusals above would prove nothing.
    const std::string path = WriteTestFile("whole.mov", whole);
    for (const Mp4TrackKind kind : {Mp4TrackKind::Video, Mp4TrackKind::Sound}) {
        const LMp4Reader reader(path, {kind});
        EXPECT_FALSE(reader.HasDamagedTrack() || reader.HasNoTrack());
    }
    RecordingTask task;
    const MediaSources media = OpenMediaFile(task, path, ReaderOrder::OwnFirst);
    EXPECT_TRUE(media.video.IsValid() && media.audio.IsUsable());
}

TEST(Mp4Reader, UnpacksCompactSampleSizes)
{
    const auto sizesWithFieldOf = [](char bits) {
        // Four bytes of version and flags and three reserved ones come before the field width.
        // Then follow the count of 5 and three bytes of sizes. At 4 bits these read 1, 2, 3, 4, 5
        // and a half byte of padding; at 8 bits five bytes would be needed; 2 bits is no width
        // that the format knows.
        const std::string stz2 = std::string(7, 0) + bits + std::string("\0\0\0\5\x12\x34\x50", 7);
        const std::string trak =
            Box("mdia", Box("hdlr", std::string(8, 0) + "vide") + Box("minf", Box("stbl", Box("stz2", stz2))));
        // ParseTrack is given the content of the track box, without the size and type of that box
        // itself.
        return mp4::ParseTrack(AsBytes(trak)).tables.sizes;
    };
    EXPECT_THAT(sizesWithFieldOf(4), ElementsAre(1, 2, 3, 4, 5));
    EXPECT_THAT(sizesWithFieldOf(2), ElementsAre());
    EXPECT_THAT(sizesWithFieldOf(8), ElementsAre()); // too few bytes
}

TEST(Mp4Sound, DecodesEveryUncompressedFormatLikeFFmpeg)
{
    const char* codecs[] = {"u8",    "s8",    "s16le", "s16be", "s24le", "s24be", "s32le", "s32be",
                            "f32le", "f32be", "f64le", "f64be", "mulaw", "alaw",  "s24le", "f32be"};
    // A track for each. The last two have a rate that needs the newest kind of sound description.
    std::string tracks = "-ac 2 -ar:14 96000 -ar:15 96000";
    std::string references = "-i clip.mov";
    // Builds two commands side by side: output track i gets codec i, and the second command
    // decodes that same track to floats in a file named by its number.
    for (size_t i = 0; i < std::size(codecs); ++i) {
        tracks += FormatString(" -map 1 -c:%d pcm_%s", i, codecs[i]);
        references += FormatString(" -map 0:%d -f f32le %d.raw", i, i);
    }
    const std::string path = MakeClip("clip.mov", {.seconds = 0.2, .options = tracks});
    RunFFmpeg(references);

    for (int i = 0; i < int(std::size(codecs)); ++i) {
        SCOPED_TRACE(codecs[i]);
        const LByteBuffer raw = ReadBytes(TestPath(FormatString("%d.raw", i)));
        std::vector<float> expected(raw.size() / sizeof(float));
        std::memcpy(expected.data(), raw.data(), raw.size());

        // Track numbers start at 1, while the stream numbers of the command start at 0.
        const LSoundSource sound = OpenMp4AudioTrack(path, i + 1);
        EXPECT_THAT(ReadSoundToEnd(sound), testing::Pointwise(testing::FloatNear(0.002), expected));
        // The position counts sample frames, and each holds two values, so 2 * 5001 values go from
        // the front of the reference. The odd position is unlikely to fall on the start of a
        // chunk, so the reader has to begin inside one.
        sound->Seek(5001);
        expected.erase(expected.begin(), expected.begin() + 2 * 5001);
        EXPECT_THAT(ReadSoundToEnd(sound), testing::Pointwise(testing::FloatNear(0.002), expected));
    }
}

TEST(Mp4Video, UsesLibavcodecOnlyWhenAskedAndSeeksToTheFrame)
{
    const std::string path = MakeClip("clip.mp4", {.seconds = 3, .withSound = false, .options = "-c:v libx264 -g 20"});
    // Until the setting is on, the reader gives an error for H.264 and does not hand it to
    // libavcodec.
    EXPECT_EQ(int(OpenMp4VideoSource(path).GetError()), 105);
    SetSetting("Conversions", "UseLibavcodec", "1");
    // Even with the setting on, H.264 with 10-bit samples is refused here.
    EXPECT_TRUE(OpenMp4VideoSource(MakeClip("deep.mp4", {.options = "-c:v libx264 -pix_fmt yuv420p10le"})).IsFailed());

    LSilentTaskContext task;
    const LVideoSource ours = OpenMp4VideoSource(path);
    const LVideoSource reference = OpenVideoSourceFromComponent(path);
    std::vector<LVideoFrame> frames;
    // Both sources are read in step. The loop ends with the reference, and each frame is kept once
    // its pixels have matched, to serve as the expected result of the seeks.
    for (LVideoFrame frame, expected; reference.GetFrame(task, expected); frames.push_back(std::move(frame))) {
        ASSERT_TRUE(ours.GetFrame(task, frame));
        ASSERT_TRUE(RawPixels(frame.GetImage()) == RawPixels(expected.GetImage()));
    }
    ASSERT_EQ(frames.size(), 75u);
    EXPECT_GT(ours.GetLength(), frames.back().GetTime());

    // Aims 15 ms into a frame and expects that frame and the one after it. With key frames 20
    // apart, 19 needs almost a whole group decoded and 20 starts a new one. 73 is the highest
    // possible, as frame 74 is the last.
    for (const size_t index : {50, 2, 6, 7, 19, 20, 73}) {
        ASSERT_TRUE(ours.Seek(frames[index].GetTime() + 15));
        for (const size_t next : {index, index + 1}) {
            LVideoFrame frame;
            ASSERT_TRUE(ours.GetFrame(task, frame));
            EXPECT_EQ(frame.GetTime(), frames[next].GetTime());
            EXPECT_TRUE(RawPixels(frame.GetImage()) == RawPixels(frames[next].GetImage())) << next;
        }
    }
}

TEST(Mp4Video, MovesATimeThatRepeatsOnUntilTheFramesAreLaterAgain)
{
    // Gives a frame for each packet, at the time of the list instead of the packet's.
    class ListedTimes final : public LVideoDecoder {
    public:
        explicit ListedTimes(std::vector<int64_t> times) : m_times(std::move(times)) {}

        ImagePixelFormat GetPixelFormat() const override { return ImagePixelFormat::Bgra; }
        bool SendPacket(const LMediaPacket&) override { return ++m_sent, true; }
        void Reset() override {}

        bool ReceiveFrame(LVideoFrame& frame) override
        {
            // Gives no frame before its packet was sent and none beyond the list. The clip has
            // more packets than the list has times, and the rest yield nothing.
            if (m_received == std::min(m_sent, m_times.size()))
                return false;
            return frame.Allocate({ImagePixelFormat::Bgra, 2, 2}, m_times[m_received++]);
        }

    private:
        std::vector<int64_t> m_times;
        size_t m_sent = 0;
        size_t m_received = 0;
    };

    const std::string path = MakeClip("clip.mov", {.seconds = 2, .withSound = false, .options = "-c:v prores_ks"});
    const LVideoSource video = LVideoSource::Make<LDecodedVideoSource>(
        std::make_unique<ListedTimes>(std::vector<int64_t>{960, 1000, 1000, 1040, 1080, 1200, 1240}),
        std::make_unique<LMp4Reader>(path, kVideo));
    // The second 1000 moves one frame of 40 ms on to 1040. That collides with the listed 1040,
    // which becomes 1080, and 1080 becomes 1120. The listed 1200 is later again, so it and 1240
    // stay as they are.
    EXPECT_THAT(ReadFrameTimes(video), ElementsAre(960, 1000, 1040, 1080, 1120, 1200, 1240));
}

TEST(ProRes, MatchesTheDecoderOfFFmpeg)
{
    const std::string alpha = "-profile:v 4444 -pix_fmt yuva444p10le ";
    // The cases cover low and high bit rates, both field orders of interlaced pictures and both
    // depths of alpha. Sizes such as 201x75 are no multiple of the 16 pixels of a macroblock, so
    // the last blocks have to be cropped.
    const std::pair<std::string, std::string> cases[] = {
        {"208x120", "-c:v prores_ks -profile:v hq -pix_fmt yuv422p10le"},
        {"208x120", "-c:v prores -profile:v 0 -pix_fmt yuv422p10le"},
        {"201x75", "-c:v prores_ks -pix_fmt yuv422p10le -mbs_per_slice 4"},
        {"208x120", "-c:v prores_ks -pix_fmt yuv422p10le -flags +ildct -top 1"},
        {"208x118", "-c:v prores_ks -pix_fmt yuv422p10le -flags +ildct -top 0"},
        {"208x120", "-c:v prores_ks " + alpha + "-alpha_bits 16"},
        {"201x75", "-c:v prores_ks " + alpha + "-alpha_bits 8"},
    };
    for (const auto& [size, options] : cases) {
        SCOPED_TRACE(size + " " + options);
        // The noise gives the blocks fine detail. The alpha is solid over the first 50 columns and
        // changes from pixel to pixel after them, which tries both long runs and single
        // differences.
        RunFFmpeg("-f lavfi -i testsrc2=d=0.08,scale=" + size +
                  ",format=yuva444p,noise=c0s=20:c0f=t,"
                  "geq=lum='lum(X,Y)':cb='cb(X,Y)':cr='cr(X,Y)':a='if(lt(X,50),255,mod(X*3+Y*Y,256))' " +
                  options + " clip.mov");

        LMp4Reader reader(TestPath("clip.mov"), kVideo);
        LProResDecoder decoder;
        ByteWriter ours;
        LVideoFrame frame;
        // The frame is appended after the body of the loop has decoded it. The decoder has to give
        // each frame at once, without waiting for a further packet.
        for (LMediaPacket packet; reader.ReadPacket(packet); ours.Bytes(RawPixels(frame.GetImage())))
            ASSERT_TRUE(decoder.SendPacket(packet) && decoder.ReceiveFrame(frame));
        // 0.08 s at 25 frames a second are two frames, and the last one starts at 40 ms.
        EXPECT_EQ(frame.GetTime(), 40);

        const bool is444 = options.find("4444") != std::string::npos;
        const LByteBuffer reference = DecodeToBgraWithFFmpeg("clip.mov", frame.GetImage().GetSize(), is444);
        // Psnr relies on equal sizes, so a missing frame has to stop the test here.
        ASSERT_EQ(ours.Size(), reference.size());
        EXPECT_GT(Psnr(ours.Data(), reference), 50);
    }
}

TEST(CodecConfig, MakesStreamsThatFFmpegDecodesLikeTheFile)
{
    const std::tuple<CodecId, const char*, const char*> cases[] = {
        {CodecId::H264, "-c:v libx264 -g 10", "stream.h264"},
        {CodecId::Hevc, "-c:v libx265 -preset ultrafast -x265-params log-level=none", "stream.hevc"},
    };
    for (const auto& [codec, options, name] : cases) {
        LMp4Reader reader(MakeClip("clip.mp4", {.withSound = false, .options = options}), kVideo);
        const std::optional<AnnexBConfig> config = ConvertExtradataToAnnexB(codec, reader.GetCodecConfig());
        ASSERT_TRUE(config);
        ByteWriter stream;
        // The container puts a length before each unit, and a bare stream needs start codes
        // instead. The packets are converted one by one and written end to end, with nothing else
        // around them.
        for (LMediaPacket packet, out; reader.ReadPacket(packet); stream.Bytes(out.data))
            ASSERT_TRUE(ConvertPacketToAnnexB(packet, *config, out));
        WriteTestFile(name, stream.Data());
        // The hashes are taken over the decoded pictures, so they agree only if the bare stream
        // lacks no parameter set and no unit.
        EXPECT_EQ(RunFFmpeg(FormatString("-i %s -vsync passthrough -f md5 -", name)),
                  RunFFmpeg("-i clip.mp4 -vsync passthrough -f md5 -"))
            << name;
        // Five bytes end before the parameter sets, so there is nothing complete to convert.
        EXPECT_FALSE(ConvertExtradataToAnnexB(codec, reader.GetCodecConfig().first(5)));
    }
}

TEST(CodecConfig, ReplacesStartCodesByLengths)
{
    // The 9 comes before the first start code and belongs to no unit, so it is dropped. Start
    // codes of four and of three bytes both count. Two in a row enclose an empty unit, which must
    // give no entry, and the zeros at the end are padding. Two units of 2 bytes are left, each
    // behind a length of four bytes.
    const LByteBuffer stream = {9, 0, 0, 0, 1, 0x65, 0xAA, 0, 0, 1, 0, 0, 1, 0x41, 0xBB, 0, 0};
    ByteWriter out;
    AnnexBToLengthPrefixed(stream, out);
    EXPECT_THAT(out.Take(), ElementsAre(0, 0, 0, 2, 0x65, 0xAA, 0, 0, 0, 2, 0x41, 0xBB));
}

} // namespace
} // namespace tolvane::test
