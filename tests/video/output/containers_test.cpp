// Every container that is not a disc's, judged by ffmpeg.
#include "base/file_system.h"
#include "tests/video/output/disc_titles.h"

namespace tolvane::test {
namespace {

using enum ContainerType;
using testing::ElementsAre;
using testing::HasSubstr;

using Settings = LVideoOutputSettings;

constexpr double kClipSeconds = 1.2;

// One row of the table below: what to export and what ffprobe must then report. An empty adjust
// keeps the default settings, and an empty sound skips the sound checks. A row that sets only the
// rate passes {} for adjust.
struct Output {
    std::string name;
    ContainerType type;
    std::string video; // as ffprobe names them: the codec and the size
    std::string sound; // the codec, the rate and the channels
    std::function<void(Settings&)> adjust = {};
    double frameRate = 25;

    Settings MakeSettings() const
    {
        Settings settings(type);
        if (adjust)
            adjust(settings);
        return settings;
    }
};

void PrintTo(const Output& output, std::ostream* stream)
{
    *stream << output.name;
}

// Captures by value because the function outlives this call. It sets the common codec members;
// containers such as Avi, Mpeg and Vob choose theirs in structures of their own, so their rows use
// lambdas.
std::function<void(Settings&)> Codecs(CodecId video, CodecId audio)
{
    return [=](Settings& settings) {
        settings.videoCodec = video;
        settings.audioCodec = audio;
    };
}

// Names must be unique and hold only letters, digits or underscores, since GoogleTest makes test
// names of them. Some are also looked up by KeepsPictureAndSoundTogether, where a renamed row
// would drop out unnoticed.
const Output kOutputs[] = {
    {"AviH264", Avi, "h264,160,120", "mp3,44100,2"},
    {"AviMpeg4", Avi, "mpeg4,160,120", "mp3,44100,2", [](Settings& s) { s.avi.codec = AviVideoCodec::Mpeg4; }},
    {"AviHuffYuv", Avi, "huffyuv,160,120", "mp3,44100,2", [](Settings& s) { s.avi.codec = AviVideoCodec::HuffYuv; }},
    {"WindowsMedia", WindowsMedia, "wmv2,160,120", "wmav2,48000,2"},
    {"Mpeg2", Mpeg, "mpeg2video,160,120", "mp2,48000,2"},
    {"Mpeg1", Mpeg, "mpeg1video,160,120", "mp2,48000,2", [](Settings& s) { s.mpeg.videoCodec = CodecId::Mpeg1Video; }},
    {"ThreeGpH263", ThreeGp, "h263,704,576", "amr_nb,8000,1"},
    {"ThreeGpMpeg4", ThreeGp, "mpeg4,160,120", "aac,48000,1",
     [](Settings& s) { s.threeGp = {.videoCodec = CodecId::Mpeg4, .soundCodec = CodecId::Aac, .audioBitRate = 64}; }},
    {"Mp4", Mp4, "h264,160,120", "aac,48000,1"},
    {"Mp4HevcMp3", Mp4, "hevc,160,120", "mp3,48000,1", Codecs(CodecId::Hevc, CodecId::Mp3)},
    {"Mp4Mpeg4", Mp4, "mpeg4,160,120", "aac,48000,1", Codecs(CodecId::Mpeg4, CodecId::Aac)},
    {"Mp4ForPsp", Mp4, "mpeg4,320,240", "aac,24000,1",
     [](Settings& s) {
         s.videoCodec = CodecId::Mpeg4;
         s.mp4.pspMuxer = true;
     },
     kNtscFrameRate},
    {"Mov", Mov, "h264,160,120", "aac,48000,1"},
    {"MovMpeg4Mp3", Mov, "mpeg4,160,120", "mp3,48000,1", Codecs(CodecId::Mpeg4, CodecId::Mp3)},
    {"FlvH264", Flv, "h264,160,120", "aac,44100,1"},
    {"Flv1", Flv, "flv1,160,120", "mp3,44100,1", Codecs(CodecId::Flv1, CodecId::Mp3)},
    {"Vob", Vob, "mpeg2video,720,480", "ac3,48000,2", {}, kNtscFrameRate},
    {"VobMpeg1", Vob, "mpeg1video,720,576", "ac3,48000,2",
     [](Settings& s) { s.vob = {.videoCodec = CodecId::Mpeg1Video, .pal = true}; }},
    {"Swf", Swf, "flv1,160,120", "mp3,44100,1"},
    {"RealMedia", RealMedia, "rv20,160,120", "ac3,48000,1"},
    {"Gif", Gif, "gif,160,120", ""},
    {"DvNtsc", Dv, "dvvideo,720,480", "pcm_s16le,48000,2", {}, kNtscFrameRate},
    {"DvPalWide", Dv, "dvvideo,720,576", "pcm_s16le,48000,2",
     [](Settings& s) {
         s.dv = {true, true};
     }},
    {"M2tsH264Ac3", M2ts, "h264,1920,1080", "ac3,48000,2", [](Settings& s) { s.m2ts.audioCodec = CodecId::Ac3; }},
    {"M2ts", M2ts, "h264,1920,1080", "pcm_bluray,96000,2"},
    {"Matroska", Matroska, "h264,160,120", "aac,48000,1"},
    {"MatroskaHevc", Matroska, "hevc,160,120", "aac,48000,1", Codecs(CodecId::Hevc, CodecId::Aac)},
    {"MatroskaMpeg4", Matroska, "mpeg4,160,120", "aac,48000,1", Codecs(CodecId::Mpeg4, CodecId::Aac)},
    {"Ogg", Ogg, "theora,160,120", "vorbis,44100,2"},
    {"OggByBitRate", Ogg, "theora,160,120", "vorbis,44100,2",
     [](Settings& s) {
         s.video.useQuality = false;
         s.audio = {.useQuality = false, .bitRate = 64};
     }},
    {"WebM", WebM, "vp8,160,120", "vorbis,44100,2"},
    {"WebMVp9", WebM, "vp9,160,120", "vorbis,44100,2", Codecs(CodecId::Vp9, CodecId::Vorbis)},
    {"M4v", M4v, "h264,160,120", "aac,48000,1"},
    {"Divx", Divx, "mpeg4,160,120", "ac3,48000,1"},
    {"Xvid", Xvid, "mpeg4,160,120", "ac3,48000,1"},
    {"Amv", Amv, "amv,128,128", "adpcm_ima_amv,22048,1", {}, 16},
    {"AmvAt10", Amv, "amv,208,176", "adpcm_ima_amv,22050,1",
     [](Settings& s) {
         // The rate here must equal the frameRate of the row. The expected sound rate is a whole
         // multiple of it: 10 x 2205 = 22050, while the row above, at 16 pictures, has 16 x 1378 =
         // 22048.
         s.amv = {208, 176, 10};
     },
     10},
};

double SoundSeconds(const std::string& path)
{
    // Decodes to one byte a sample at 8000 samples a second, so the size of the output gives the
    // time: 9600 bytes are 1.2 s.
    return double(RunTool({"ffmpeg", "-v", "quiet", "-i", path, "-ac", "1", "-ar", "8000", "-f", "u8", "-"}).size()) /
           8000;
}

// In dB below full scale.
double MeanVolume(const std::string& path)
{
    // The path goes in as $0, so the shell does not parse it as code. volumedetect reports on
    // stderr, hence 2>&1.
    const std::string report = RunTool({"sh", "-c", "ffmpeg -nostdin -i \"$0\" -af volumedetect -f null - 2>&1", path});
    const size_t at = report.find("mean_volume: ");
    // 13 is the length of the label, and stod stops at the unit behind the number.
    return at == std::string::npos ? 0 : std::stod(report.substr(at + 13));
}

int CountFrames(const std::string& path)
{
    return ParseInt(Probe(path, "v", "stream=nb_read_frames").at(0));
}

// m_name is built from m_settings, so the two must stay in this order. Only the TEST_P cases use
// this fixture: the plain TEST(Export, ...) cases share its name alone and choose their rows or
// containers themselves.
class Export : public testing::TestWithParam<Output> {
protected:
    Settings m_settings = GetParam().MakeSettings();
    std::string m_name = "out" + std::string(m_settings.type == Vob ? ".vob" : m_settings.GetExtension());
};

TEST_P(Export, DecodesWithAllItsFramesAndItsSound)
{
    const Output& output = GetParam();
    const std::string clip = MakeClip("in.mp4", {.seconds = kClipSeconds});
    const std::string path = EncodeTitle(OpenClip(clip), m_name, m_settings);

    EXPECT_EQ(DecodingErrors(path), "");
    const std::string video = Probe(path, "v", "stream=codec_name,width,height,nb_read_frames").at(0);
    // The comma keeps a height of 120 from matching 1200.
    EXPECT_THAT(video, testing::StartsWith(output.video + ","));
    const int frames = ParseInt(video.substr(video.rfind(',') + 1));
    // 1.2 s at 25 is exactly 30 pictures. Other rates may not divide the time evenly (19.2
    // pictures at 16 a second), so one picture either way is let through.
    EXPECT_NEAR(frames, kClipSeconds * output.frameRate, output.frameRate == 25 ? 0 : 1.1);
    if (output.sound.empty())
        return;
    EXPECT_EQ(Probe(path, "a", "stream=codec_name,sample_rate,channels").at(0), output.sound);
    // Measured against the pictures really written rather than kClipSeconds, so a rounded picture
    // count does not count twice.
    EXPECT_NEAR(SoundSeconds(path), frames / output.frameRate, 0.1);
    // Spreading one channel over two costs each 3 dB, and speech codecs lose a little more.
    EXPECT_NEAR(MeanVolume(path), MeanVolume(clip), 4);
}

TEST_P(Export, WorksWithoutSoundAndAtAnOddSize)
{
    // FFV1 can store the odd size as it is, whereas encoders with 4:2:0 chroma commonly want even
    // sides.
    const std::string clip =
        MakeClip("in.mkv", {.seconds = 0.4, .size = "101x75", .withSound = false, .options = "-c:v ffv1"});
    const std::string path = EncodeTitle(OpenClip(clip), m_name, m_settings);
    EXPECT_EQ(DecodingErrors(path), "");
    EXPECT_NEAR(CountFrames(path), 0.4 * GetParam().frameRate, 1.1);
}

INSTANTIATE_TEST_SUITE_P(Containers, Export, testing::ValuesIn(kOutputs), testing::PrintToStringParamName());

// The disk fills up at the start, among the samples, and when the header is to be written at the end.
TEST(Export, FailsOnAFullDisk)
{
    const std::string clip = MakeClip("in.mp4", {.seconds = 0.5});
    for (const Output& output : kOutputs) {
        if (output.type == M2ts)
            continue;
        const Settings settings = output.MakeSettings();
        const std::string path = TestPath("whole" + std::string(settings.GetExtension()));
        RecordingTask whole;
        ASSERT_EQ(EncodeTitle(whole, OpenClip(clip), path, settings), TaskResult::Done) << output.name;
        const uint64_t size = GetFileSize(path).value_or(0);
        // 3000 must stay below the size of every whole file, or that export would rightly succeed.
        // With size - 1 only the last byte lacks room, so even the final write has to report its
        // failure.
        for (const uint64_t room : {uint64_t{3000}, size / 2, size - 1}) {
            RecordingTask task;
            const FileSizeLimit limit(room);
            EXPECT_EQ(EncodeTitle(task, OpenClip(clip), TestPath("out"), settings), TaskResult::Failed)
                << output.name << " with room for " << room << " of " << size << " bytes";
        }
    }
}

TEST(Export, AMissingEncoderOrFolderGivesTheWritersError)
{
    Settings withoutEncoder(Matroska);
    withoutEncoder.videoCodec = CodecId(12345);
    Settings wrongProfile(Divx);
    wrongProfile.divx.profile = 9;
    const std::pair<Settings, std::string> cases[] = {{withoutEncoder, "out.mkv"},
                                                      {wrongProfile, "out.divx"},
                                                      {Settings(Mp4), "none/out.mp4"},
                                                      {Settings(WebM), "none/out.webm"},
                                                      {Settings(Gif), "none/out.gif"}};
    // Nothing is encoded here: the writer must come back with its error set as soon as it is
    // created, whether the codec, the profile or the folder is at fault.
    for (const auto& [settings, name] : cases) {
        RecordingTask task;
        const LVideoStreamFormat format{{ImagePixelFormat::Yuv420p, 160, 120}};
        EXPECT_EQ(CreateMovieWriterForFormat(task, {TestPath(name), settings, format}).video.GetError(),
                  VideoError::Unusable)
            << name;
    }
}

TEST(Export, KeepsPictureAndSoundTogether)
{
    // An event late in the clip shows drift as well as a fixed offset: a clock 1% off moves it by
    // 80 ms. The 20 ms allowed for the flash is half a picture at 25 a second.
    const std::string clip = MakeFlashAndBeepClip("in.mp4", 8, {.seconds = 9});
    for (const Output& output : kOutputs) {
        if (!testing::Value(output.name, testing::AnyOf("AviH264", "Mp4", "MovMpeg4Mp3", "Matroska", "WebM", "Divx")))
            continue;
        const Settings settings = output.MakeSettings();
        const MediaSources movie =
            OpenClip(EncodeTitle(OpenClip(clip), output.name + std::string(settings.GetExtension()), settings));
        EXPECT_NEAR(FindFlash(movie.video), 8000, 20) << output.name;
        EXPECT_NEAR(FindBeep(movie.audio), 8000, 50) << output.name;
    }
}

TEST(Export, KeepsBusyPicturesWithinTheSizeOfARealMediaPacket)
{
    const std::string clip = MakeClip(
        "in.mkv", {.seconds = 0.2, .size = "1280x720", .withSound = false, .options = "-c:v mjpeg -vf noise=alls=12"});
    EXPECT_EQ(CountFrames(EncodeTitle(OpenClip(clip), "out.rm", Settings(RealMedia))), 5);
}

TEST(Export, FitsSurroundSoundAtAHighRateToEachCodec)
{
    const std::string clip = MakeClip("in.mkv", {.seconds = 0.4, .options = "-c:v ffv1 -c:a flac -ac 8 -ar 96000"});
    // MP3 ends at 48 kHz and two channels, AC-3 at 48 kHz and six. Swf narrows MP3 further, to
    // 44.1 kHz.
    const std::tuple<ContainerType, CodecId, std::string> cases[] = {{Mp4, CodecId::Aac, "96000,6"},
                                                                     {Mov, CodecId::Mp3, "48000,2"},
                                                                     {Swf, CodecId::Mp3, "44100,2"},
                                                                     {Xvid, CodecId::Ac3, "48000,6"}};
    for (const auto& [type, codec, expected] : cases) {
        Settings settings(type);
        settings.audioCodec = codec;
        const std::string path = EncodeTitle(OpenClip(clip), "out" + std::string(settings.GetExtension()), settings);
        EXPECT_THAT(Probe(path, "a", "stream=sample_rate,channels"), ElementsAre(expected)) << path;
    }
}

TEST(Export, WritesEverySubtitleThatTheContainerCanHold)
{
    const auto image = std::make_shared<LImageBuffer>(ImagePixelFormat::Index8, 160, 120);
    std::fill_n(image->GetWritableData(), image->GetFormat().GetRequiredSize(), 1);
    SubtitleTracks tracks(3);
    tracks[0].kind = SubtitleKind::Text;
    tracks[0].AddEvent({.start = 100, .end = 300}).text = "First";
    tracks[0].AddEvent({.start = 500, .end = 900}).text = "Second";
    tracks[1].kind = SubtitleKind::Bitmap;
    tracks[1].AddEvent({.start = 200, .end = 400}).image = image;
    tracks[2].kind = SubtitleKind::StyledText;
    tracks[2].SetText("[Script Info]\nScriptType: v4.00+\n\n[Events]\n"
                      "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n");
    // The text is the last field and may hold commas, so the one after "Well" must survive. The
    // event below has no fields in front and must come through whole.
    tracks[2].AddEvent({.start = 100, .end = 300}).text =
        "Dialogue: 0,0:00:00.10,0:00:00.30,Default,,0,0,0,,Well, {\\i1}now{\\i0}";
    tracks[2].AddEvent({.start = 500, .end = 900}).text = "Bare";
    // Taken before the first export is given a pointer to the tracks, so the second starts from
    // the same events.
    SubtitleTracks copy = tracks;

    Settings settings(Matroska);
    settings.videoCodec = CodecId::Mpeg4;
    const std::string clip = MakeClip("in.mp4");
    const std::string path = EncodeTitle(OpenClip(clip), "out.mkv", settings, {.subtitleTracks = &tracks});
    EXPECT_THAT(RunFFmpeg("-i out.mkv -map 0:s:0 -f srt -"), HasSubstr("00:00:00,500 --> 00:00:00,900\nSecond"));
    EXPECT_THAT(Probe(path, "s:1", "stream=codec_name,nb_read_frames"), ElementsAre("dvd_subtitle,1"));
    EXPECT_THAT(RunFFmpeg("-i out.mkv -map 0:s:2 -f srt -"),
                testing::AllOf(HasSubstr("\nWell, <i>now</i>"), HasSubstr("\nBare")));

    EXPECT_EQ(DecodingErrors(EncodeTitle(OpenClip(clip), "out.wmv", Settings(WindowsMedia), {.subtitleTracks = &copy})),
              "");
}

TEST(Export, SplitsAVobOfFFmpegsIntoSegmentsAndListsItsUnits)
{
    Settings settings(Vob);
    // The mask takes the title and the part, and the path given to EncodeTitle is its name for
    // part 1. Files are cut at 50 sectors of 2048 bytes.
    settings.vob = {.videoCodec = CodecId::Mpeg1Video, .pal = true, .mask = "VTS_%.2d_%d.VOB", .splitBytes = 50 * 2048};
    const std::string clip = MakeClip("in.mp4", {.seconds = 2});
    VobuTable table;
    EncodeTitle(OpenClip(clip), "VTS_01_1.VOB", settings, {.vobuTable = &table});

    EXPECT_EQ(ReadBytes(TestPath("VTS_01_1.VOB")).size(), 50U * 2048);
    // With -v the names sort by number, so part 10 follows part 9 and not part 1.
    RunTool({"sh", "-c", "cat $(ls -v VTS_01_*.VOB) > all.vob"});
    EXPECT_EQ(CountFrames(TestPath("all.vob")), 50);
    ASSERT_GE(table.size(), 3U);
    EXPECT_GT(table.back().partNumber, 1);
    // Sectors count on through all parts, so the end of the last unit is the length of the joined
    // file, while partNumber and fileOffset place a unit within its part.
    EXPECT_EQ((table.back().sector + table.back().length) * 2048U, ReadBytes(TestPath("all.vob")).size());
    for (const VobuEntry& vobu : table) {
        const std::string part = ReadText(TestPath("VTS_01_" + std::to_string(vobu.partNumber) + ".VOB"));
        // The second private stream 2 packet stands 1024 bytes into a unit's first sector, with
        // the start code 00 00 01 BF. The explicit length is needed because the literal begins
        // with a zero byte.
        EXPECT_EQ(part.substr(size_t(vobu.fileOffset) + 1024, 4), std::string("\0\0\1\xBF", 4));
    }
    // A unit has 15 pictures, each 3600 ticks of 90 kHz at 25 a second.
    EXPECT_EQ(table[2].startTime - table[1].startTime, 15 * 3600);

    // Without a number in the mask every part would get the same name, so an export that needs
    // more than one has to fail.
    settings.vob.mask = "ONE.VOB";
    RecordingTask task;
    EXPECT_EQ(EncodeTitle(task, OpenClip(clip), TestPath("ONE.VOB"), settings), TaskResult::Failed);
}

} // namespace
} // namespace tolvane::test
