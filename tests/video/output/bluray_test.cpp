/*
 * Encodes small clips made by ffmpeg and judges the results from outside, with ffprobe and
 * libbluray, and packet by packet. The BluRayClip tests take a generated source through
 * EncodeTitle to 00001.m2ts, and some compare that stream with the clip information in 00001.clpi.
 * ExpectSoundTransport walks the raw 192-byte packets, while EntryPointsOf flattens the two-level
 * index into pairs that can be compared with positions found in the stream. The remaining tests
 * turn to the muxer, the sound packer and the H.264 encoder.
 */
#include "tests/video/output/disc_titles.h"
#include "video/output/bluray/lpcm_packer.h"
#include "video/output/bluray/m2ts_muxer.h"
#include "video/output/encoders/h26x_encoder.h"

#include <libbluray/bluray.h>
#include <libbluray/clpi_data.h>

namespace tolvane::test {
namespace {

using testing::Each;
using testing::ElementsAre;

// The time at 45 kHz without its low byte, and the packet.
using EntryPoint = std::pair<int64_t, int64_t>;
using ClipInfoFile = std::shared_ptr<const CLPI_CL>;

ClipInfoFile ReadClipInfo(std::string_view name)
{
    return std::shared_ptr<CLPI_CL>(bd_read_clpi(TestPath(name).c_str()), bd_free_clpi);
}

// Joins the two levels of the first stream's entry point map. A coarse entry holds the high bits
// of time and packet for a run of fine entries, beginning at ref_ep_fine_id, and each fine entry
// supplies the low bits.
std::vector<EntryPoint> EntryPointsOf(const CLPI_CL& clip)
{
    const CLPI_EP_MAP_ENTRY& map = clip.cpi.entry[0];
    std::vector<EntryPoint> points;
    for (int fine = 0, coarse = 0; fine < map.num_ep_fine; ++fine) {
        if (coarse + 1 < map.num_ep_coarse && map.coarse[coarse + 1].ref_ep_fine_id == fine)
            ++coarse;
        // The lowest bit of the coarse time repeats the top one of the 11 fine bits, so it is
        // cleared first. The fine packet number has 17 bits: packet 131,080 is 131,072 plus 8.
        points.emplace_back(int64_t(map.coarse[coarse].pts_ep & ~1) << 10 | map.fine[fine].pts_ep,
                            (map.coarse[coarse].spn_ep & ~0x1FFFF) + map.fine[fine].spn_ep);
    }
    return points;
}

// Expects unbroken counters, an arrival clock that rises, and a matching PCR at least every 100 ms.
void ExpectSoundTransport(ByteSpan bytes)
{
    constexpr int64_t kArrivalMask = (1 << 30) - 1;
    EXPECT_EQ(bytes.size() % 6144, 0U);
    std::map<int, int> counters;
    // Starting one tick before the first packet makes its own step zero, and demands a PCR within
    // 100 ms of it.
    int64_t lastArrival = ByteReader(bytes).U32Be() - 1;
    int64_t lastPcr = lastArrival;
    for (ByteReader file(bytes); !file.AtEnd();) {
        ByteReader in = file.Sub(192);
        const int64_t arrival = in.U32Be();
        // Taking 1 off turns an unchanged clock into the largest 30-bit value, so standing still
        // fails like going back. The mask drops the two bits above the clock and lets it wrap. At
        // 27 MHz, 2,700,000 ticks are 100 ms.
        ASSERT_LT((arrival - std::exchange(lastArrival, arrival) - 1) & kArrivalMask, 2'700'000);
        ASSERT_LE((arrival - lastPcr) & kArrivalMask, 2'700'000);
        ASSERT_EQ(in.U8(), 0x47);
        const int pid = in.U16Be() & 0x1FFF;
        const int counter = in.U8() & 0x0F;
        if (pid == 0x1001) {
            in.Skip(2);
            // The 48 bits are a 33-bit base at 90 kHz, 6 reserved bits and a 9-bit extension at 27
            // MHz, hence base times 300 plus extension.
            const uint64_t pcr = in.BigEndian(6);
            ASSERT_EQ(int64_t((pcr >> 15) * 300 + (pcr & 0x1FF)) & kArrivalMask, lastPcr = arrival);
        } else if (pid != 0x1FFF) {
            // The first packet of a PID is compared with its own counter, and each later one with
            // its predecessor's plus one, so 15 is followed by 0.
            ASSERT_EQ(counters.emplace(pid, counter).first->second++ % 16, counter) << "PID " << pid;
        }
    }
}

TEST(BluRayClip, HasBarsAFixedRateAndAnEntryPointForEachKeyPicture)
{
    RunFFmpeg("-f lavfi -i color=white:s=640x480:r=15:d=2.4 -f lavfi -i sine=d=2.4 -preset ultrafast clip.mp4");
    LVideoOutputSettings settings(ContainerType::M2ts);
    settings.edit = {.resize = true, .changeFrameRate = true, .width = 1920, .height = 1080, .frameRate = 25};
    settings.m2ts.ptsOffsetMs = 10'500;
    const std::string clip = EncodeTitle(OpenClip(TestPath("clip.mp4")), "00001.m2ts", settings);

    // 2.4 s at 25 pictures a second make 60, and 480 sound frames of 5 ms cover the same time.
    EXPECT_THAT(
        Probe(clip, "v", "stream=codec_name,profile,width,height,level,color_space,r_frame_rate,nb_read_frames"),
        Each("h264,High,1920,1080,41,bt709,25/1,60"));
    EXPECT_THAT(Probe(clip, "a", "stream=codec_name,sample_rate,channels,nb_read_frames"),
                Each("pcm_bluray,96000,2,480"));
    ExpectCleanDecoding(clip);
    ExpectSoundTransport(ReadBytes(clip));

    LSilentTaskContext task;
    LVideoFrame frame;
    ASSERT_TRUE(OpenClip(clip).video.GetFrame(task, frame));
    // A 4:3 picture 1080 high is 1440 wide, which leaves (1920 - 1440) / 2 = 240 columns of bar on
    // each side.
    for (const int x : {230, 250, 1670, 1690})
        EXPECT_EQ(GreenOf(ColorAt(frame, x, 540)) > 128, x >= 240 && x < 1680) << x;

    std::vector<EntryPoint> keyPictures;
    for (const std::string& line : Probe(clip, "v", "packet=pts,pos,flags")) {
        if (const auto fields = Split(line, ','); fields.size() > 2 && fields[2].starts_with('K'))
            keyPictures.emplace_back(ParseNumber(fields[0]) >> 9, ParseNumber(fields[1]) / 192);
    }
    EXPECT_EQ(keyPictures.size(), 3U);
    const ClipInfoFile info = ReadClipInfo("00001.clpi");
    ASSERT_TRUE(info);
    EXPECT_EQ(EntryPointsOf(*info), keyPictures);
    EXPECT_EQ(info->clip.num_source_packets, ReadBytes(clip).size() / 192);
    // The stream starts at 600 s, to which the offset adds 10.5 s; a millisecond has 45 ticks of
    // this clock.
    EXPECT_EQ(info->sequence.atc_seq[0].stc_seq[0].presentation_start_time, 610'500U * 45);
    const CLPI_PROG_STREAM* streams = info->program.progs[0].streams;
    EXPECT_THAT((std::vector<int>{streams[0].format, streams[0].rate, streams[0].aspect, streams[1].coding_type}),
                ElementsAre(4, 3, 3, 0x80));
}

// 1920 x 1080 is 16:9 only: a standard TV picture keeps its 4:3 between bars, whatever the source's shape.
TEST(BluRayClip, PillarboxesAStandardTvPictureIn16To9)
{
    RunFFmpeg("-f lavfi -i color=white:s=640x360:r=25:d=0.4 -an -preset ultrafast wide.mp4");
    LVideoOutputSettings settings(ContainerType::M2ts);
    settings.m2ts.wideScreen = false;
    const std::string clip = EncodeTitle(OpenClip(TestPath("wide.mp4")), "00001.m2ts", settings);

    EXPECT_THAT(Probe(clip, "v", "stream=width,height,sample_aspect_ratio,display_aspect_ratio"),
                Each("1920,1080,1:1,16:9"));
    LSilentTaskContext task;
    LVideoFrame frame;
    ASSERT_TRUE(OpenClip(clip).video.GetFrame(task, frame));
    for (const int x : {230, 250, 1670, 1690})
        EXPECT_EQ(GreenOf(ColorAt(frame, x, 540)) > 128, x >= 240 && x < 1680) << x;
    // Within the 1440 columns the 16:9 source is 810 high, so bars of 135 rows lie above and below
    // as well.
    for (const int y : {125, 145, 935, 955})
        EXPECT_EQ(GreenOf(ColorAt(frame, 960, y)) > 128, y >= 135 && y < 945) << y;
    const ClipInfoFile info = ReadClipInfo("00001.clpi");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->program.progs[0].streams[0].aspect, 3);
}

TEST(BluRayClip, HasSilenceWhereTheSourceHasNoSound)
{
    RunFFmpeg("-f lavfi -i color=s=64x48:d=0.8 -f lavfi -i sine=d=0.2 -c:a pcm_s16le clip.mkv");
    LVideoOutputSettings settings(ContainerType::M2ts);
    settings.m2ts.wideScreen = false;
    for (const bool withSound : {true, false}) {
        MediaSources sources = OpenClip(TestPath("clip.mkv"));
        if (!withSound)
            sources.audio.Reset();
        const std::string clip = EncodeTitle(sources, "00001.m2ts", settings);
        EXPECT_THAT(Probe(clip, "v", "stream=width,height"), Each("1920,1080"));
        // 0.8 s of 5 ms frames is 160: silence fills the 0.6 s after the sine ends, or the whole
        // clip when there is no audio source.
        EXPECT_THAT(Probe(clip, "a", "stream=nb_read_frames"), Each("160"));
    }
}

// Busy pictures, long enough for the encoder to find its rate: at the start it may be ahead of it.
TEST(BluRayClip, KeepsToTheBitRateOfTheSettings)
{
    RunFFmpeg("-f lavfi -i testsrc2=s=480x270:r=25:d=20,noise=alls=12:allf=t -c:v libx264 -preset ultrafast -crf 12 "
              "-an busy.mkv");
    for (const int kilobits : {3000, 15000}) {
        SCOPED_TRACE(kilobits);
        LVideoOutputSettings settings(ContainerType::M2ts);
        settings.m2ts.rateControl.useQuality = false;
        settings.m2ts.rateControl.bitRate = kilobits;
        const std::string clip = EncodeTitle(OpenClip(TestPath("busy.mkv")), "00001.m2ts", settings);
        int64_t bits = 0;
        // Adds up video packets only, so sound and transport overhead do not count toward the
        // rate, which may be 10% off either way.
        for (const std::string& size : Probe(clip, "v", "packet=size"))
            bits += ParseNumber(size) * 8;
        const LStringList duration = Probe(clip, "v", "stream=duration");
        EXPECT_NEAR(double(bits) / std::strtod(duration.at(0).c_str(), nullptr), kilobits * 1000.0, kilobits * 100.0);
    }
}

TEST(M2tsMuxer, KeepsItsClocksAndEntryPointsThroughLargePicturesAndGaps)
{
    LMovieOutputFile file(TestPath("00001.m2ts"));
    LM2tsMuxer muxer(file, LVideoOutputSettings(ContainerType::M2ts));
    std::vector<int64_t> times;
    // One picture a second leaves long gaps in which the PCR must go on. Each picture takes more
    // than 5,400 packets of at most 184 payload bytes, so the last starts beyond packet 131,072,
    // where the 17 fine bits overflow and another coarse entry is needed.
    for (int second = 0; second < 30; ++second) {
        ASSERT_TRUE(muxer.WritePacket({second, second, 1, 1, LMediaPacket::kKeyFrame, LByteBuffer(1'000'000)},
                                      kDiscVideoStream));
        times.push_back((600 + second) * 90'000 >> 9);
    }
    ASSERT_TRUE(muxer.Finish());

    const LByteBuffer bytes = ReadBytes(file.Path());
    ExpectSoundTransport(bytes);
    std::vector<EntryPoint> pictures;
    for (size_t packet = 0; packet < bytes.size() / 192; ++packet) {
        // Skips the 4-byte arrival header and the sync byte. 0x5011 is the start flag 0x4000 with
        // PID 0x1011, so it marks the first packet of each picture.
        if (ByteReader(ByteSpan(bytes).subspan(packet * 192 + 5)).U16Be() == 0x5011)
            pictures.emplace_back(times.at(pictures.size()), packet);
    }
    ASSERT_GT(pictures.back().second, 1 << 17);
    EXPECT_EQ(EntryPointsOf(*ReadClipInfo("00001.clpi")), pictures);
}

TEST(M2tsMuxer, WritesAPlainTransportStream)
{
    LVideoOutputSettings settings(ContainerType::M2ts);
    settings.m2ts = {.bdav = false, .videoCodec = CodecId::Mpeg2Video, .audioCodec = CodecId::Ac3};
    const std::string stream = EncodeTitle(OpenClip(MakeClip("clip.mp4")), "plain.ts", settings);
    EXPECT_THAT(Probe(stream, "v", "stream=codec_name,nb_read_frames"), Each("mpeg2video,25"));
    EXPECT_THAT(Probe(stream, "a", "stream=codec_name"), Each("ac3"));
    ExpectCleanDecoding(stream);
    EXPECT_THAT(ListTree(TestPath()), testing::Not(testing::Contains("plain.clpi")));
}

TEST(LpcmPacker, PacksFullScaleAndPadsTheLastFrame)
{
    const float samples[] = {1, -1, 0.5f, 2};
    LBluRayLpcmPacker packer(96000, 2);
    LMediaPacket packet;
    ASSERT_TRUE(packer.WriteSamples(samples, 2));
    EXPECT_FALSE(packer.ReceivePacket(packet));
    ASSERT_TRUE(packer.EndOfInput() && packer.ReceivePacket(packet));

    // The first two bytes give the payload size, 0x0B40 = 2880, which is 480 sample frames of 2 x
    // 3 bytes. Full scale 1 becomes 0x7FFFFF, as does the overload 2, and zeros fill the rest.
    LByteBuffer expected = {0x0B, 0x40, 0x34, 0xE0, 0x7F, 0xFF, 0xFF, 0x80, 0, 0, 0x40, 0, 0, 0x7F, 0xFF, 0xFF};
    expected.resize(2884);
    EXPECT_EQ(packet.data, expected);
    EXPECT_FALSE(packer.ReceivePacket(packet));
    EXPECT_TRUE(LBluRayLpcmPacker(44100, 2).IsFailed());

    // A 24-bit source comes back to the bit.
    const float loud[] = {6'000'000 / 8'388'608.0f, -6'000'001 / 8'388'608.0f};
    LBluRayLpcmPacker deep(48000, 2);
    ASSERT_TRUE(deep.WriteSamples(loud, 1) && deep.EndOfInput() && deep.ReceivePacket(packet));
    // A float holds 24 significant bits, so both values are exact: 6,000,000 is 0x5B8D80, and the
    // odd one shows that the lowest bit survives.
    EXPECT_EQ(LByteBuffer(packet.data.begin() + 4, packet.data.begin() + 10),
              (LByteBuffer{0x5B, 0x8D, 0x80, 0xA4, 0x72, 0x7F}));

    LBluRayLpcmPacker shallow(48000, 2, LBluRayLpcmPacker::Depth::Bits16);
    ASSERT_TRUE(shallow.WriteSamples(samples, 1) && shallow.EndOfInput() && shallow.ReceivePacket(packet));
    expected = {0x0B, 0x40, 0x31, 0x60, 0x7F, 0xFF, 0x80, 0x00};
    expected.resize(2884);
    EXPECT_EQ(packet.data, expected);
}

TEST(H264Encoder, TakesAProfileWithALevelThatItHas)
{
    const LVideoOutputSettings settings(ContainerType::Mp4);
    const LVideoStreamFormat format{LImageFormat(ImagePixelFormat::Yuv420p, 64, 48)};
    EXPECT_FALSE(LH26xEncoder().Open(settings, format, H264ProfileLevel{100, 13}));

    LH26xEncoder encoder;
    ASSERT_TRUE(encoder.Open(settings, format, H264ProfileLevel{66, 31}));
    const ByteSpan sequenceParameters = SplitAnnexB(encoder.GetConfig()).at(0);
    // Byte 0 is the NAL unit header; profile and level follow with the constraint flags between
    // them.
    EXPECT_EQ(sequenceParameters[1], 66);
    EXPECT_EQ(sequenceParameters[3], 31);
}

} // namespace
} // namespace tolvane::test
