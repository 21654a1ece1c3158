#include "base/bits.h"
#include "base/settings.h"
#include "tests/video/output/disc_titles.h"
#include "video/input/clip_sequence.h"
#include "video/output/dvd/subpicture.h"
#include "video/output/dvd/vob_muxer.h"
#include "video/output/encoders/dvd_video_encoder.h"
#include "video/output/encoders/mpeg2_video_encoder.h"

#include <random>

namespace tolvane::test {
namespace {

using testing::ElementsAre;

constexpr size_t kPack = 2048;

struct Nav {
    uint32_t pack, sector, startTime, endTime, lastPack, firstReferenceEnd, vobEndTime;
};

struct ProgramStream {
    std::map<int, LByteBuffer> payloads; // by stream or sub-stream id
    std::vector<Nav> navs;
    int64_t longestSoundLead = 0;                          // of a time stamp over its pack's clock
    std::vector<std::pair<int64_t, size_t>> videoArrivals; // the clock of each pack at 27 MHz, and its video bytes
};

int64_t ReadTime(BitReader& bits)
{
    int64_t time = 0;
    for (const int width : {3, 15, 15}) {
        time = time << width | bits.Bits(width);
        EXPECT_TRUE(bits.Bit());
    }
    return time;
}

Nav ReadNav(ByteSpan pack, size_t index)
{
    const auto at = [&](size_t offset) { return ByteReader(pack.subspan(offset)).U32Be(); };
    return {uint32_t(index), at(0x2D), at(0x39), at(0x3D), at(0x40F), at(0x413), at(0x437)};
}

void ReadPes(ProgramStream& stream, int id, ByteReader in, int64_t fineClock)
{
    const int64_t clock = fineClock / 300;
    const int flags = in.U16Be();
    BitReader fields(in.Bytes(in.U8()));
    if (id == 0xBD)
        id = in.U8();
    if (id == 0x80)
        in.Skip(3);
    if ((flags & 0x80) != 0) {
        fields.Skip(4);
        const int64_t pts = ReadTime(fields);
        fields.Skip(4);
        const int64_t dts = (flags & 0x40) != 0 ? ReadTime(fields) : pts;
        EXPECT_LE(dts, pts);
        EXPECT_LT(clock, dts) << "stream " << id << " arrives late";
        if (id == 0x80)
            stream.longestSoundLead = std::max(stream.longestSoundLead, pts - clock);
    }
    EXPECT_TRUE(in.Ok());
    if (id == 0xE0)
        stream.videoArrivals.emplace_back(fineClock, in.Rest().size());
    stream.payloads[id].insert(stream.payloads[id].end(), in.Rest().begin(), in.Rest().end());
}

// Expects whole packs on a rising clock, and VOBUs that tile the stream.
ProgramStream ReadProgramStream(ByteSpan bytes)
{
    ProgramStream stream;
    EXPECT_EQ(bytes.size() % kPack, 0U);
    int64_t lastClock = -1;
    for (size_t index = 0; index < bytes.size() / kPack; ++index) {
        const ByteSpan pack = bytes.subspan(index * kPack, kPack);
        ByteReader in(pack);
        EXPECT_EQ(in.U32Be(), 0x1BAU);
        BitReader header(in.Bytes(10));
        header.Skip(2);
        const int64_t clock = ReadTime(header) * 300 + int64_t(header.Bits(9));
        EXPECT_GT(clock, std::exchange(lastClock, clock));
        while (!in.AtEnd()) {
            EXPECT_EQ(in.U24Be(), 1U) << "in pack " << index;
            const int id = in.U8();
            const ByteReader body = in.Sub(in.U16Be());
            if (id == 0xBB)
                stream.navs.push_back(ReadNav(pack, index));
            else if (id == 0xE0 || id == 0xBD)
                ReadPes(stream, id, body, clock);
        }
        EXPECT_TRUE(in.Ok()) << "in pack " << index;
    }

    uint32_t next = 0;
    for (const Nav& nav : stream.navs) {
        EXPECT_EQ(nav.pack, next);
        EXPECT_EQ(nav.sector, next);
        next += nav.lastPack + 1;
    }
    EXPECT_EQ(next, bytes.size() / kPack);
    return stream;
}

struct Standard {
    bool pal;
    bool wideScreen;
    const char* video;
};

class DvdStandards : public testing::TestWithParam<Standard> {};

TEST_P(DvdStandards, MakeATitleThatFFmpegReads)
{
    const std::string clip = MakeClip("clip.mp4", {.seconds = 2, .rate = "50"});
    const std::string title =
        EncodeTitle(OpenClip(clip), "title.vob", DvdSettings(GetParam().pal, GetParam().wideScreen));

    EXPECT_THAT(Probe(title, "v", "stream=codec_name,width,height,display_aspect_ratio,r_frame_rate,nb_read_frames"),
                ElementsAre(GetParam().video));
    EXPECT_THAT(Probe(title, "a", "stream=codec_name,sample_rate,channels,bit_rate,nb_read_frames"),
                ElementsAre("ac3,48000,2,96000,63"));
    ExpectCleanDecoding(title);

    const ProgramStream stream = ReadProgramStream(ReadBytes(title));
    EXPECT_LT(stream.longestSoundLead, 5000);
    uint32_t time = stream.navs.front().startTime;
    EXPECT_EQ(time, 20'643U); // the first picture is shown at the start offset itself
    for (const Nav& nav : stream.navs) {
        EXPECT_EQ(nav.startTime, std::exchange(time, nav.endTime));
        EXPECT_THAT(nav.endTime - nav.startTime, testing::AllOf(testing::Ge(36'000U), testing::Le(90'090U)));
        EXPECT_EQ(nav.vobEndTime, stream.navs.back().endTime);
        EXPECT_GT(nav.firstReferenceEnd, 0U);
    }
}

INSTANTIATE_TEST_SUITE_P(All, DvdStandards,
                         testing::Values(Standard{true, false, "mpeg2video,720,576,4:3,25/1,50"},
                                         Standard{true, true, "mpeg2video,720,576,16:9,25/1,50"},
                                         Standard{false, false, "mpeg2video,720,480,4:3,30000/1001,60"},
                                         Standard{false, true, "mpeg2video,720,480,16:9,30000/1001,60"}));

TEST(DvdTitle, ShowsAFlashWithItsBeepWhereverItFallsBetweenTwoFrames)
{
    for (const double second : {0.2, 0.21, 0.23}) {
        const std::string clip = MakeFlashAndBeepClip("clip.mp4", second, {.seconds = 0.6, .rate = "100"});
        const MediaSources title = OpenClip(EncodeTitle(OpenClip(clip), "title.vob", DvdSettings()));
        EXPECT_NEAR(FindFlash(title.video), FindBeep(title.audio), 50) << second;
    }
}

// The flash lies on a frame of the disc's own rate, so that nothing but the stamps can part it from its beep. Film
// flashes on the first picture of a round of the pulldown, which starts on time: others start up to half a field off.
TEST(DvdTitle, PlaysTheBeepWithTheFlashAsFFmpegSeesThem)
{
    struct Case {
        bool pal;
        const char* rate;
        double flashSecond;
    };
    for (const auto [pal, rate, flashSecond] : {Case{true, "25", 1.2}, Case{false, "30000/1001", 36 * 1.001 / 30},
                                                Case{false, "24000/1001", 28 * 1.001 / 24}}) {
        SCOPED_TRACE(rate);
        const std::string clip = MakeFlashAndBeepClip(
            "clip.mkv", flashSecond,
            {.seconds = 2, .rate = rate, .options = "-c:v libx264 -preset ultrafast -c:a pcm_s16le"});
        const auto source = FindFlashAndBeep(clip);
        const auto title = FindFlashAndBeep(EncodeTitle(OpenClip(clip), "title.vob", DvdSettings(pal)));
        ASSERT_TRUE(source && title);
        EXPECT_NEAR(title->first - title->second, source->first - source->second, 5);
    }
}

// Film stays film on NTSC: its pictures are each shown for three fields or two, by their flags, and none is repeated.
// The fields alternate across the groups, so that a chapter begins at the picture nearest its point, wherever that
// falls in the round of the pulldown: it began at the next round, up to three pictures late. Noise that the
// quantiser cannot tame has its group coded again by a new encoder, which goes on with the round.
TEST(DvdTitle, ShowsFilmOnNtscBySoftPulldown)
{
    RunFFmpeg("-f lavfi -i nullsrc=s=720x480:r=24000/1001:d=2,geq=lum='if(between(N\\,14\\,25)\\,random(1)*255\\,X/"
              "3)':cb=128:cr=128 -c:v ffv1 noise.mkv");
    const struct {
        std::string clip;
        std::vector<int64_t> pointsMs;
        std::vector<size_t> chapterPictures;
        bool isNoise; // of which ffprobe cannot tell the rate
    } kCases[] = {
        {MakeClip("clip.mp4", {.seconds = 2, .rate = "24000/1001"}), {1084, 1543}, {26, 37}, false}, // third, second
        {TestPath("noise.mkv"), {584}, {14}, true},
    };
    for (const auto& each : kCases) {
        SCOPED_TRACE(each.clip);
        LVideoOutputSettings settings = DvdSettings(false);
        if (each.isNoise) {
            settings.vob.averageBitRate = 2000;
            settings.vob.maxBitRate = 3000;
        }
        auto chapters = std::make_shared<ChapterStarts>();
        for (const int64_t point : each.pointsMs)
            chapters->Add(point);
        settings.chapterStarts = chapters;
        const std::string title = EncodeTitle(OpenClip(each.clip), "title.vob", settings);
        const LStringList pictures = Probe(title, "v", "frame=key_frame,top_field_first,repeat_pict");
        ASSERT_EQ(pictures.size(), 48U);
        bool lastFieldTop = false;
        for (size_t i = 0; i < pictures.size(); ++i) {
            const auto fields = Split(pictures[i], ',');
            ASSERT_EQ(fields.size(), 3U);
            EXPECT_EQ(fields[2], i % 2 == 0 ? "1" : "0") << i;
            const bool firstTop = fields[1] == "1";
            if (i > 0) {
                EXPECT_NE(firstTop, lastFieldTop) << i;
            }
            lastFieldTop = fields[2] == "1" ? firstTop : !firstTop;
        }
        for (const size_t picture : each.chapterPictures)
            EXPECT_EQ(Split(pictures.at(picture), ',').at(0), "1") << picture;
        if (!each.isNoise) {
            EXPECT_THAT(Probe(title, "v", "stream=avg_frame_rate"), ElementsAre("30000/1001")); // of the sequence
        }
        ExpectCleanDecoding(title);
        ReadProgramStream(ReadBytes(title));
    }
}

// A title joined from film and from video keeps every frame of the video, so it cannot be shown by pulldown.
TEST(DvdTitle, RepeatsFilmPicturesWhereVideoJoinsIt)
{
    std::vector<LClipSequenceItem> clips;
    clips.emplace_back(MakeClip("film.mp4", {.size = "320x240", .rate = "24000/1001"}));
    clips.emplace_back(MakeClip("video.mp4", {.rate = "30000/1001"}));
    LSilentTaskContext task;
    const MediaSources title = CreateClipSequence(task, std::move(clips), 48000, 2);
    const std::string path = EncodeTitle(title, "title.vob", DvdSettings(false));
    const LStringList repeats = Probe(path, "v", "frame=repeat_pict");
    EXPECT_EQ(repeats.size(), 60U);
    EXPECT_THAT(repeats, testing::Each("0"));
}

TEST(DvdTitle, HoldsASingleFrameForAWholeVobu)
{
    for (const bool pal : {true, false}) {
        const MediaSources clip = OpenClip(MakeClip("clip.mp4", {.seconds = 0.04}));
        const ProgramStream stream = ReadProgramStream(ReadBytes(EncodeTitle(clip, "title.vob", DvdSettings(pal))));
        EXPECT_GE(stream.navs.at(0).endTime - stream.navs.at(0).startTime, 36'000U);
    }
}

TEST(DvdTitle, KeepsTheBitRateOnBusyVideoAndSplitsIntoParts)
{
    constexpr int kSeconds = 12;
    RunFFmpeg(FormatString("-f lavfi -i testsrc2=s=360x288:d=%d,noise=alls=25:allf=t -q:v 3 busy.avi", kSeconds));
    LVideoOutputSettings settings = DvdSettings();
    settings.vob.number = 3;
    settings.vob.mask = "VTS_%.2d_%d.VOB";
    settings.vob.splitBytes = 2'500'000;
    EncodeTitle(OpenClip(TestPath("busy.avi")), "VTS_03_1.VOB", settings);

    ByteWriter joined;
    for (const char* name : {"VTS_03_1.VOB", "VTS_03_2.VOB", "VTS_03_3.VOB"}) {
        const LByteBuffer part = ReadBytes(TestPath(name));
        EXPECT_EQ(part.at(17), 0xBB) << name << " starts within a VOBU";
        joined.Bytes(part);
    }
    ProgramStream stream = ReadProgramStream(joined.Data());
    EXPECT_EQ(stream.navs.size(), 20U);
    EXPECT_NEAR(double(stream.payloads[0xE0].size()) * 8 / 1000 / kSeconds, 4000, 4000 * 0.15);
}

// The pictures of the video as ffprobe lists them, in decoding order: decoding time at 90 kHz, bytes.
std::vector<std::pair<int64_t, int64_t>> ReadPictures(const std::string& path)
{
    std::vector<std::pair<int64_t, int64_t>> pictures;
    for (const std::string& line : Probe(path, "v", "packet=dts,size")) {
        const auto fields = Split(line, ',');
        pictures.emplace_back(ParseNumber(fields.at(0)), ParseNumber(fields.at(1)));
    }
    std::ranges::sort(pictures);
    return pictures;
}

// In bits: the most in any second of decoding times.
int64_t MeasurePeakVideoRate(const std::string& path)
{
    const std::vector<std::pair<int64_t, int64_t>> pictures = ReadPictures(path);
    int64_t inWindow = 0, peak = 0;
    for (size_t first = 0, last = 0; last < pictures.size(); ++last) {
        inWindow += pictures[last].second * 8;
        for (; pictures[last].first - pictures[first].first >= 90'000; ++first)
            inWindow -= pictures[first].second * 8;
        peak = std::max(peak, inWindow);
    }
    return peak;
}

// The decoder's buffer as the packs fill it and the pictures, at their decoding times, empty it: it never holds more
// than a player's, which is larger than the encoder's, and no picture is missing a byte when its time comes.
void ExpectVideoBufferKeptFilled(const std::string& path)
{
    const ProgramStream stream = ReadProgramStream(ReadBytes(path));
    int64_t arrived = 0, taken = 0;
    auto pack = stream.videoArrivals.begin();
    for (const auto& [decodingTime, bytes] : ReadPictures(path)) {
        const int64_t time = decodingTime * 300; // at 27 MHz, as the packs arrive
        for (; pack != stream.videoArrivals.end() && pack->first <= time; ++pack)
            arrived += int64_t(pack->second);
        ASSERT_LE(arrived - taken, 232 * 1024) << "before the picture at " << time / 300;
        ASSERT_GE(arrived - taken, bytes) << "for the picture at " << time / 300;
        taken += bytes;
    }
}

// Noise that no quantiser tames: only dropping coefficients keeps it within what a player reads.
TEST(DvdTitle, KeepsVideoThatOutrunsTheQuantiserWithinItsRates)
{
    RunFFmpeg("-f lavfi -i nullsrc=s=720x480:r=30000/1001:d=2.5,geq=lum='random(1)*255':cb=128:cr=128 -c:v ffv1 "
              "noise.mkv");
    for (const auto& [average, maximum] : {std::pair(2000, 3000), {8000, 9000}}) {
        SCOPED_TRACE(average);
        LVideoOutputSettings settings = DvdSettings(false);
        settings.vob.averageBitRate = average;
        settings.vob.maxBitRate = maximum;
        const std::string title = EncodeTitle(OpenClip(TestPath("noise.mkv")), "title.vob", settings);
        const int64_t peak = MeasurePeakVideoRate(title);
        EXPECT_LE(peak, 9'800'000);
        EXPECT_LE(peak, maximum * 1000 + kDvdVideoBufferBits);
        ExpectVideoBufferKeptFilled(title);
    }
}

// The second of two passes spends what the first measured, and keeps to the buffer all the same.
TEST(DvdTitle, KeepsVideoWithinItsRatesOverTwoPasses)
{
    RunFFmpeg("-f lavfi -i nullsrc=s=720x480:r=30000/1001:d=2.5,geq=lum='random(1)*255':cb=128:cr=128 -c:v ffv1 "
              "noise.mkv");
    LVideoOutputSettings settings = DvdSettings(false);
    settings.vob.averageBitRate = 8000;
    settings.vob.maxBitRate = kDvdMaxVideoBitRate;
    settings.vob.passLog = std::make_shared<TwoPassLog>();
    EncodeTitle(OpenClip(TestPath("noise.mkv")), "first.vob", settings);
    settings.vob.passLog->secondPass = true;
    const std::string title = EncodeTitle(OpenClip(TestPath("noise.mkv")), "title.vob", settings);
    EXPECT_LE(MeasurePeakVideoRate(title), kDvdMaxVideoBitRate * 1000 + kDvdVideoBufferBits);
    ExpectVideoBufferKeptFilled(title);
    ProgramStream stream = ReadProgramStream(ReadBytes(title));
    EXPECT_NEAR(double(stream.payloads[0xE0].size()) * 8 / 1000 / 2.5, 8000, 8000 * 0.15);
}

struct CodedPicture {
    int64_t pts, dts;
    LByteBuffer data;
    bool operator==(const CodedPicture&) const = default;
};

// NTSC pictures of a smooth gradient that moves, or of a random level at every pixel, one group of pictures of each
// letter of `kinds` ('g' or 'n').
std::vector<CodedPicture> EncodeGroups(LVideoEncoder& encoder, std::string_view kinds)
{
    constexpr int kGroup = 18;
    std::mt19937 noise(1);
    std::vector<CodedPicture> coded;
    const auto take = [&] {
        for (LMediaPacket packet; encoder.ReceivePacket(packet);)
            coded.push_back({packet.pts, packet.dts, std::move(packet.data)});
    };
    for (int index = 0; index < int(kinds.size()) * kGroup; ++index) {
        LVideoFrame frame;
        EXPECT_TRUE(frame.Allocate(LImageFormat(ImagePixelFormat::Yuv420p, 720, 480), index * 1001 / 30));
        const bool random = kinds[size_t(index / kGroup)] == 'n';
        for (int plane = 0; plane < 3; ++plane) {
            const ImagePlane pixels = frame.GetImage().GetWritablePlane(plane);
            for (int y = 0; y < pixels.rows; ++y) {
                size_t x = 0;
                for (uint8_t& pixel : pixels.RowSpan(y)) {
                    const size_t level = x++ + size_t(y + index * 3);
                    pixel = uint8_t(plane > 0 ? 128 : random ? noise() : 16 + level % 220);
                }
            }
        }
        EXPECT_TRUE(encoder.EncodeFrame(frame));
        take();
    }
    EXPECT_TRUE(encoder.Flush());
    take();
    EXPECT_FALSE(encoder.IsFailed());
    return coded;
}

// The gradient fits the buffer at any quantiser, the noise at none: only trellis, which drops coefficients, keeps
// it within. The group of noise is coded again from the same state of the buffer, trellis goes on until a group of
// the gradient has left the buffer half full, and the time stamps run on as those of one encoder.
TEST(DvdVideoEncoder, QuantisesByTrellisOnlyTheGroupsThatOutrunTheQuantiser)
{
    const LVideoStreamFormat format{LImageFormat(ImagePixelFormat::Yuv420p, 720, 480), 30000.0 / 1001};
    const Mpeg2EncoderOptions options{.averageBitRate = 8000, .maxBitRate = 9000};
    const auto encode = [&](std::string_view kinds, std::optional<bool> trellis) {
        SCOPED_TRACE(kinds);
        if (!trellis) {
            LDvdVideoEncoder encoder;
            EXPECT_TRUE(encoder.Open(format, options));
            return EncodeGroups(encoder, kinds);
        }
        Mpeg2EncoderOptions fixed = options;
        fixed.trellis = *trellis;
        LMpeg2VideoEncoder encoder;
        EXPECT_TRUE(encoder.Open(format, fixed));
        return EncodeGroups(encoder, kinds);
    };
    EXPECT_EQ(encode("gg", std::nullopt), encode("gg", false));
    EXPECT_EQ(encode("nn", std::nullopt), encode("nn", true));

    const std::vector<CodedPicture> mixed = encode("gnggg", std::nullopt);
    const std::vector<CodedPicture> plain = encode("gnggg", false);
    ASSERT_EQ(mixed.size(), plain.size());
    EXPECT_NE(mixed, plain);
    EXPECT_NE(mixed, encode("gnggg", true));
    for (size_t i = 0; i < mixed.size(); ++i) {
        EXPECT_EQ(mixed[i].pts, plain[i].pts) << i;
        EXPECT_EQ(mixed[i].dts, plain[i].dts) << i;
        if (i < 18) {
            EXPECT_EQ(mixed[i].data, plain[i].data) << i;
        }
    }
}

// DVD-Video knows no progressive sequence: progressive pictures say so each, in a sequence that could hold fields.
TEST(DvdTitle, CodesFieldsOnlyWhenAskedAndThenInTheSourcesOrder)
{
    struct Case {
        bool interlaced;
        const char* source; // ffmpeg's options for the encoder
        const char* file;
        const char* fields; // of the title, as ffprobe tells them
        ReaderOrder reader = ReaderOrder::FFmpegFirst;
    };
    const Case cases[] = {
        {false, "-c:v mpeg2video -flags +ildct+ilme -top 1", "clip.mkv", "progressive"},
        {true, "-c:v mpeg2video -flags +ildct+ilme -top 1", "clip.mkv", "tt"},
        {true, "-c:v mpeg2video -flags +ildct+ilme -top 0", "clip.mkv", "bb"},
        {true, "-c:v prores_ks -flags +ildct -top 0", "clip.mov", "bb", ReaderOrder::OwnFirst},
        {true, "-c:v mpeg2video", "clip.mkv", "tt"},
    };
    for (const auto& [interlaced, source, file, fields, reader] : cases) {
        SCOPED_TRACE(testing::Message() << interlaced << " " << source << " " << file);
        RunFFmpeg(FormatString("-f lavfi -i testsrc2=s=720x576:r=25:d=0.6 %s %s", source, file));
        LVideoOutputSettings settings = DvdSettings();
        settings.vob.interlaced = interlaced;
        LSilentTaskContext task;
        const std::string title = EncodeTitle(OpenMediaFile(task, TestPath(file), reader), "title.vob", settings);
        EXPECT_THAT(Probe(title, "v", "stream=field_order"), ElementsAre(fields));
        const std::string headers =
            RunTool({"sh", "-c",
                     "ffmpeg -loglevel trace -i \"$0\" -map 0:v -c copy -bsf:v trace_headers -f null - 2>&1 | "
                     "grep -c 'progressive_sequence  *1 = 1' || true",
                     title});
        EXPECT_EQ(headers, "0\n");
        ExpectCleanDecoding(title);
    }
}

TEST(VobMuxer, FillsEveryPackWhateverIsPending)
{
    for (size_t size = 1990; size < 2050; ++size) {
        SCOPED_TRACE(size);
        std::map<int, LByteBuffer> sent;
        LMovieOutputFile file(TestPath("title.vob"));
        LVobMuxer muxer(file, DvdSettings());
        const auto send = [&](int stream, int id, LMediaPacket packet, size_t bytes) {
            packet.data = NoiseBytes(bytes, uint32_t(sent[id].size() + 1));
            sent[id].insert(sent[id].end(), packet.data.begin(), packet.data.end());
            ASSERT_TRUE(muxer.WritePacket(packet, stream));
        };
        for (int picture = 0; picture < 4; ++picture) {
            send(kDiscAudioStream, 0x80, {picture, picture, 1, 2}, picture == 1 ? 2560 : size);
            send(kDiscVideoStream, 0xE0, {picture + 1, picture, 1, 2, LMediaPacket::kKeyFrame},
                 picture == 2 ? 10 : size + 2014 * (picture % 2));
            send(kDiscGraphicsStream, 0x20, {}, size + 2016 * (picture % 2));
        }
        EXPECT_FALSE(muxer.WritePacket({}, kDiscVideoStream));
        ASSERT_TRUE(muxer.Finish());

        sent[0xE0].insert(sent[0xE0].end(), {0x00, 0x00, 0x01, 0xB7});
        const ProgramStream stream = ReadProgramStream(ReadBytes(file.Path()));
        EXPECT_TRUE(stream.payloads == sent);
        EXPECT_EQ(stream.navs.size(), 4U);
    }
}

std::shared_ptr<LImageBuffer> MakeOverlay(int width, int height)
{
    auto image = std::make_shared<LImageBuffer>(ImagePixelFormat::Index8, width, height);
    for (int y = 0; y < height; ++y)
        std::fill_n(image->Row(y), width, 0);
    return image;
}

TEST(Subpicture, CodesRunsAndCoversAnOddAreaWithEvenRows)
{
    const auto image = MakeOverlay(400, 4);
    image->Row(2)[2] = 1;
    image->Row(3)[300] = 3;
    // clang-format off
    EXPECT_THAT(EncodeSubpictureUnit(*image, {0, 3, 720, 99}), ElementsAre(
        0, 38, 0, 13,
        0xB6, 0x00, 0x03,                   // 2 of code 3, 1 of code 2, and the rest
        0x03, 0xFF, 0x0B, 0x74, 0x00, 0x03, // 255 and 45 of code 3, 1 of code 0, and the rest
        0, 0, 0, 13, 0x00, 0x03, 0, 0, 0x04, 0, 0, 0x05, 0x00, 0x01, 0x8F, 0x00, 0x20, 0x03, 0x06, 0, 4, 0, 7, 0xFF,
        0xFF));
    // clang-format on
    EXPECT_THAT(EncodeSubpictureUnit(*image, {0, 4, 400, 9}), testing::IsEmpty());
}

TEST(DvdTitle, WritesEachSubtitleWhenItIsDue)
{
    SetSettings(kVideoOutputSection, {{"SubtitleStartY", "361"}, {"SubtitleEndY", "576"}}); // left by a PAL disc
    SubtitleTracks tracks(1);
    tracks[0].kind = SubtitleKind::Bitmap;
    tracks[0].AddEvent({.start = 1500, .end = 2000}).image = MakeOverlay(720, 480);
    tracks[0].AddEvent({.start = 0, .end = 1000});
    tracks[0].AddEvent({.start = 0, .end = 1000}).image = MakeOverlay(720, 480);
    const std::string title = EncodeTitle(OpenClip(MakeClip("clip.mp4", {.seconds = 2})), "title.vob",
                                          DvdSettings(false), {.subtitleTracks = &tracks});

    const LStringList times = Probe(title, "s", "packet=pts");
    ASSERT_EQ(times.size(), 2U);
    EXPECT_NEAR(double(ParseNumber(times[1]) - ParseNumber(times[0])) / 90, 1500, 100);
    ReadProgramStream(ReadBytes(title));
}

} // namespace
} // namespace tolvane::test
