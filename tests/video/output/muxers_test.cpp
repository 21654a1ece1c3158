// The layout of the AVI, MP4 and GIF files that we write ourselves.
#include "codec/mp4_box.h"
#include "tests/video/output/disc_titles.h"
#include "video/output/avi/avi_muxer.h"
#include "video/output/gif/animated_gif_writer.h"
#include "video/output/iso/iso_media_muxer.h"

namespace tolvane::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Pair;

const LVideoStreamFormat kPalFormat{{ImagePixelFormat::Yuv420p, 160, 120}, 25};

// Both timestamps are the frame number, so a test of reordered pictures has to overwrite dts. The
// payload is noise, not a decodable picture: it suits checks of packets, sizes and positions, not
// of decoding.
LMediaPacket Picture(int64_t frame, size_t bytes)
{
    return {frame, frame, 1, 25, LMediaPacket::kKeyFrame, NoiseBytes(bytes)};
}

// The 8 bytes skipped are the chunk's four-letter name and its 32-bit size, so the offset counts
// from the start of the chunk's data. The first occurrence of the name is used, and the chunk has
// to be present.
uint32_t FieldAfter(std::string_view file, std::string_view chunk, size_t offset)
{
    return ByteReader(AsBytes(file.substr(file.find(chunk) + 8 + offset))).U32Le();
}

LStringList RiffForms(ByteSpan file)
{
    LStringList forms;
    for (ByteReader in(file); !in.AtEnd();) {
        EXPECT_EQ(in.Text(4), "RIFF");
        // Taking the whole chunk by its stated size leaves the reader at the next RIFF, so a wrong
        // size in any of them makes the "RIFF" check of the following round fail.
        forms.emplace_back(in.Sub(in.U32Le()).Text(4));
    }
    return forms;
}

LStringList TopBoxes(const std::string& path)
{
    const LByteBuffer file = ReadBytes(path);
    LStringList types;
    for (ByteReader in(file); const std::optional<mp4::Box> box = mp4::NextBox(in);) {
        ByteWriter type;
        // A box type is a big-endian number; written back in that order, it gives its four letters
        // again.
        type.U32Be(box->type);
        types.emplace_back(AsText(type.Data()));
    }
    return types;
}

TEST(AviMuxer, ContinuesInExtensionsAndStillSeeks)
{
    LVideoOutputSettings settings(ContainerType::Avi);
    settings.avi.h264.keyFrameInterval = 10;
    // Limits this low make a clip of 6 seconds spill over into several RIFF chunks.
    settings.avi.firstRiffBytes = settings.avi.laterRiffBytes = 60'000;
    const std::string path = EncodeTitle(OpenClip(MakeClip("in.mp4", {.seconds = 6})), "out.avi", settings);

    const std::string file = ReadText(path);
    const LStringList forms = RiffForms(AsBytes(file));
    ASSERT_GE(forms.size(), 3U);
    EXPECT_EQ(forms.back(), "AVIX");
    // The extended header counts the pictures of the whole file, 6 s at 25 per second = 150, while
    // the total in avih covers the first RIFF alone and so stays well below that.
    EXPECT_EQ(FieldAfter(file, "dmlh", 0), 150U);
    EXPECT_LT(FieldAfter(file, "avih", 16), 50U);
    EXPECT_EQ(DecodingErrors(path), "");

    // Before -i, -ss seeks by the index; after it, FFmpeg decodes from the start and drops what
    // comes earlier. Equal hashes mean that the seek arrives at the right picture.
    const auto pictureAt5Seconds = [](std::string_view before, std::string_view after) {
        return RunFFmpeg(std::string(before) + " -i out.avi " + std::string(after) + " -an -frames 1 -f md5 -");
    };
    EXPECT_EQ(pictureAt5Seconds("-ss 5", ""), pictureAt5Seconds("", "-ss 5"));
    // Only the indexes of the extensions can tell the key frames before these are read.
    const std::string landing = RunTool({"ffprobe", "-v", "quiet", "-select_streams", "v", "-read_intervals", "5%+#1",
                                         "-show_entries", "packet=dts,flags", "-of", "csv=p=0", path});
    // 5 s is picture 125, and with a key frame every 10 pictures the nearest one before it is 120.
    EXPECT_EQ(landing, "120,K_\n");
}

TEST(AviMuxer, FillsGapsPadsChunksAndHidesTheIndexesOfASmallFile)
{
    LMovieOutputFile output(TestPath("out.avi"));
    LAviMuxer muxer(output, LVideoOutputSettings(ContainerType::Avi));
    const int video = muxer.AddVideoStream(kPalFormat);
    // Pictures 1 to 3 are left out, and 101 is an odd size, so the next chunk stays at an even
    // position only if a padding byte follows.
    ASSERT_TRUE(muxer.Start() && muxer.WritePacket(Picture(0, 101), video) &&
                muxer.WritePacket(Picture(4, 100), video));
    ASSERT_TRUE(muxer.Finish());

    const std::string file = ReadText(output.Path());
    EXPECT_THAT(RiffForms(AsBytes(file)), ElementsAre("AVI "));
    EXPECT_EQ(FieldAfter(file, "avih", 16), 5U);
    for (const std::string_view hidden : {"indx", "ix00"})
        EXPECT_EQ(file.find(hidden), std::string::npos) << hidden;

    std::vector<std::pair<uint32_t, uint32_t>> flagsAndSizes;
    for (ByteReader index(AsBytes(std::string_view(file).substr(file.rfind("idx1") + 8))); index.Text(4) == "00dc";) {
        // Positions count from the start of the file here, which is why they can be used on it
        // directly.
        const uint32_t flags = index.U32Le(), position = index.U32Le(), size = index.U32Le();
        EXPECT_TRUE(position % 2 == 0 && file.substr(position, 4) == "00dc") << position;
        flagsAndSizes.emplace_back(flags, size);
    }
    // 0x10 marks a key frame. Each missing picture has an empty chunk of its own, and the size of
    // the first stays 101, without its padding.
    EXPECT_THAT(flagsAndSizes, ElementsAre(Pair(0x10, 101), Pair(0, 0), Pair(0, 0), Pair(0, 0), Pair(0x10, 100)));
}

TEST(IsoMediaMuxer, KeepsTheHeaderInItsReserveOnlyWhileItFits)
{
    const std::string clip = MakeClip("in.mp4", {.seconds = 8});
    // With no reserve the header goes to the end; with a large one it goes in front and the rest
    // becomes a free box; with one too small the reserve stays free and the header goes to the end
    // after all.
    const std::pair<int, LStringList> cases[] = {{0, {"ftyp", "wide", "mdat", "moov"}},
                                                 {1000, {"ftyp", "moov", "free", "wide", "mdat"}},
                                                 {5, {"ftyp", "free", "wide", "mdat", "moov"}}};
    for (const auto& [reserve, boxes] : cases) {
        LVideoOutputSettings settings(ContainerType::Mov);
        settings.headerReserveCount = reserve;
        const std::string path = EncodeTitle(OpenClip(clip), "out.mov", settings);
        EXPECT_EQ(TopBoxes(path), boxes);
        EXPECT_EQ(DecodingErrors(path), "");
        EXPECT_THAT(Probe(path, "v", "stream=duration,nb_read_frames"), ElementsAre("8.000000,200"));
    }
}

TEST(IsoMediaMuxer, PlaysWhileItGrowsAndRefusesAHugeSample)
{
    LVideoOutputSettings settings(ContainerType::Mov);
    settings.videoCodec = CodecId::Mpeg4;
    settings.headerReserveCount = 100;
    LMovieOutputFile output(TestPath("out.mov"));
    LMovMuxer muxer(output, settings);
    const int video = muxer.AddVideoStream(kPalFormat);
    EXPECT_LT(muxer.AddVideoStream(kPalFormat), 0);
    ASSERT_TRUE(muxer.Start());
    for (int frame = 0; frame <= 50; ++frame)
        ASSERT_TRUE(muxer.WritePacket(Picture(frame, 10), video));
    // The muxer hasn't been finished yet, and still all 51 packets, 0 to 50, can be read.
    EXPECT_EQ(Probe(output.Path(), "v", "packet=size").size(), 51U);
    EXPECT_FALSE(muxer.WritePacket(Picture(51, 10'000'001), video));
}

// The file is sparse: the gap stands for the samples of a long movie.
TEST(IsoMediaMuxer, TimesReorderedPicturesAndReachesBeyond4GiB)
{
    LVideoOutputSettings settings(ContainerType::Mp4);
    settings.videoCodec = CodecId::Mpeg4;
    LMovieOutputFile output(TestPath("out.mp4"));
    LMp4Muxer muxer(output, settings);
    const int video = muxer.AddVideoStream(kPalFormat);
    ASSERT_TRUE(muxer.Start());
    // This has to come after Start, which writes the beginning of the file. From here on, sample
    // positions no longer fit in 32 bits.
    output.Seek(5'000'000'000);
    // Decoding times run -1, 0, 1 for pictures 0, 2, 1. Starting from 0 would give picture 1 a
    // decoding time of 2, later than its display.
    int64_t decodingTime = -1;
    for (const int frame : {0, 2, 1}) {
        LMediaPacket packet = Picture(frame, 10);
        packet.dts = decodingTime++;
        ASSERT_TRUE(muxer.WritePacket(packet, video));
    }
    ASSERT_TRUE(muxer.Finish());
    EXPECT_THAT(Probe(output.Path(), "v", "packet=pts_time,pos"),
                ElementsAre("0.000000,5000000000", "0.080000,5000000010", "0.040000,5000000020"));
    EXPECT_THAT(Probe(output.Path(), "v", "stream=duration"), ElementsAre("0.120000"));
}

TEST(IsoMediaMuxer, StatesTheTrueHevcProfileAndLevel)
{
    LVideoOutputSettings settings(ContainerType::Mp4);
    settings.videoCodec = CodecId::Hevc;
    const std::string ours = ReadText(EncodeTitle(OpenClip(MakeClip("in.mp4")), "out.mp4", settings));
    RunFFmpeg("-i out.mp4 -c copy raw.hevc");
    // Going through a raw stream drops our hvcC record, so FFmpeg has to build its own from the
    // parameter sets in the video.
    RunFFmpeg("-i raw.hevc -c copy theirs.mp4");
    // Four letters of the name, then the 19 bytes from the record's version through profile, level
    // and chroma format to the bit depths.
    const auto recordStart = [](const std::string& file) { return file.substr(file.rfind("hvcC"), 4 + 19); };
    EXPECT_EQ(recordStart(ours), recordStart(ReadText(TestPath("theirs.mp4"))));
}

// Noise fills the code table many times over; a single colour makes the longest strings of the shortest codes.
TEST(AnimatedGif, KeepsUpTo256ColoursExactlyAndDoesNotDrift)
{
    const LVideoStreamFormat format{{ImagePixelFormat::Bgra, 301, 203}};
    const auto writer = LVideoWriter::Make<LAnimatedGifWriter>(format, TestPath("out.gif"));
    std::string expected;
    int64_t time = 0;
    for (const int colors : {256, 1, 3, 16}) {
        LVideoFrame frame;
        ASSERT_TRUE(frame.Allocate(format.image, std::exchange(time, time + 35)));
        const LByteBuffer noise = NoiseBytes(301 * 203, uint32_t(colors));
        for (int i = 0; i < std::ssize(noise); ++i) {
            // Different shades give different colours, so a frame has at most as many as asked
            // for: 256 fills a GIF palette, and 1 gives a plain picture.
            const int shade = noise[size_t(i)] % colors;
            frame.GetImage().SetPixel(i % 301, i / 301, MakeRgb(shade, 255 - shade, shade * 7 % 256));
        }
        expected += AsText(RawPixels(frame.GetImage()));
        ASSERT_TRUE(writer.PutFrame(frame));
    }
    ASSERT_TRUE(writer->Close());

    // Passthrough keeps FFmpeg from repeating or dropping frames to even out the unequal delays.
    // Comparing inside EXPECT_TRUE keeps nearly a megabyte of pixels out of a failure message.
    EXPECT_TRUE(RunFFmpeg("-i out.gif -vsync passthrough -pix_fmt bgra -f rawvideo -") == expected);
    // GIF delays are in hundredths of a second. Starts at 0, 35, 70 and 105 ms round down to 0, 3,
    // 7 and 10, and their differences are 3, 4 and 3, so the error doesn't add up. The last frame
    // has no successor and gets 100.
    EXPECT_THAT(Probe(TestPath("out.gif"), "v", "packet=duration"), ElementsAre("3", "4", "3", "100"));
    EXPECT_THAT(ReadText(TestPath("out.gif")), HasSubstr("NETSCAPE2.0"));
}

} // namespace
} // namespace tolvane::test
