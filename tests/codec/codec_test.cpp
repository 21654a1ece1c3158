#include "base/descriptor.h"
#include "base/format.h"
#include "base/interruption.h"
#include "base/memory_shortage.h"
#include "base/system_info.h"
#include "codec/ffmpeg.h"
#include "tests/support/files.h"
#include "tests/support/limited_run.h"
#include "tests/support/memory_peak.h"
#include "tests/support/tools.h"

#include <gmock/gmock.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <set>
#include <strings.h>
#include <unistd.h>

namespace tolvane {
namespace {

using namespace test;
using namespace testing;

TEST(CodecIds, NameTheRightCodecsOfTheLinkedFFmpeg)
{
    const std::pair<int, std::string> stored[] = {{2, "mpeg2video"},    {13, "mpeg4"},        {28, "h264"},
                                                  {141, "vp8"},         {86017, "mp3"},       {86024, "wmav2"},
                                                  {0x48323635, "hevc"}, {65560, "pcm_bluray"}};
    for (const auto& [number, name] : stored) {
        EXPECT_EQ(avcodec_get_name(ToFFmpegCodec(static_cast<CodecId>(number))), name);
    }
    EXPECT_FALSE(FFmpegFindEncoder(static_cast<CodecId>(12345)));
}

TEST(CodecThreads, AreSharedAmongTheOpenCodecs)
{
    constexpr uint64_t kPlenty = 700 << 20;
    EXPECT_EQ(ChooseCodecThreadCount(CodecId::Mpeg4, {8, kPlenty, 0, 31}), 8);
    EXPECT_EQ(ChooseCodecThreadCount(CodecId::Mpeg4, {8, kPlenty, 1, 31}), 7);
    EXPECT_EQ(ChooseCodecThreadCount(CodecId::Mpeg4, {8, kPlenty, 1, 4}), 4);
    EXPECT_EQ(ChooseCodecThreadCount(CodecId::Mpeg4, {8, kPlenty, 2, 4}), 2);
    EXPECT_EQ(ChooseCodecThreadCount(CodecId::H264, {1, kPlenty, 1, 31}), 1);
    EXPECT_EQ(ChooseCodecThreadCount(CodecId::H264, {8, kPlenty - 1, 0, 31}), 1);

    CodecContext decoder = CodecContext::Decoder(CodecId::Mpeg2Video);
    ASSERT_TRUE(decoder.Open());
    EXPECT_EQ(OpenCodecCount(), 1);
    decoder = {};
    EXPECT_EQ(OpenCodecCount(), 0);
}

TEST(CodecThreads, AreNoMoreThanTheProcessorsThatTheProcessMayUse)
{
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int processor = 0; processor < CPU_SETSIZE && CPU_COUNT(&two) < 2; ++processor) {
        if (CPU_ISSET(processor, &all))
            CPU_SET(processor, &two);
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    const int threads = ChooseCodecThreadCount(CodecId::H264);
    sched_setaffinity(0, sizeof all, &all);
    EXPECT_LE(threads, CPU_COUNT(&two));
}

// What FFmpeg refuses for its size is no shortage; what the system refuses is, inside FFmpeg as in our own code, and so
// are what our own code declines for the room left and a thread that the system has no room for.
TEST(FailedAllocations, AreCountedWhereverTheyFailButNotForASizeThatNoShortageExplains)
{
    if (!kCanLimitAddressSpace)
        GTEST_SKIP() << "a sanitizer's allocator is its own";
    EXPECT_TRUE(PassesWithRoom(64 << 20, [] {
        const AllocationWatch refusal;
        void* const refused = av_malloc(size_t{INT_MAX} + 1);
        const bool refusalUncounted = !refused && !refusal.RanShort();
        const AllocationWatch shortage;
        void* const tooLarge = av_malloc(size_t{1} << 30);
        const bool shortageCounted = !tooLarge && shortage.RanShort();
        av_free(refused);
        av_free(tooLarge);
        // So is what our own code declines for the room left, and not a size that no shortage explains.
        const AllocationWatch declined;
        const bool declinedCounted = !CanAllocate(uint64_t{256} << 20) && declined.RanShort();
        const AllocationWatch claimed;
        const bool claimUncounted = !CanAllocate(uint64_t{64} << 30) && !claimed.RanShort();
        // As a codec's thread whose stack finds no room.
        const AllocationWatch threads;
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, size_t{1} << 30);
        pthread_t thread;
        const bool started = pthread_create(
                                 &thread, &attributes, [](void*) -> void* { return nullptr; }, nullptr) == 0;
        pthread_attr_destroy(&attributes);
        return refusalUncounted && shortageCounted && declinedCounted && claimUncounted && !started &&
               threads.RanShort();
    }));
}

// An input that FFmpeg could not open for want of memory is no file that it cannot read: the opening fails as out of
// memory, whatever FFmpeg said.
TEST(OpenLocalInput, FailsAsOutOfMemoryWhereItsMemoryRanShort)
{
    if (!kCanLimitAddressSpace)
        GTEST_SKIP() << "a sanitizer's shadow memory leaves no room under such a limit";
    // Its streams are found by decoding a picture of some megabytes.
    const std::string path = TestPath("hd.mp4");
    RunTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=1920x1080:d=1", "-c:v", "libx264", path});
    std::set<std::string> outcomes;
    for (const uint64_t room : {1 << 20, 4 << 20, 16 << 20, 256 << 20}) {
        SCOPED_TRACE(room);
        const std::string outcome = WriteTestFile("outcome", "");
        const Descriptor told(open(outcome.c_str(), O_WRONLY | O_CLOEXEC));
        // Opened, or out of memory: never null, and never a signal. Telling allocates nothing.
        const auto tell = [&](std::string_view what) { return write(told.Get(), what.data(), what.size()) > 0; };
        EXPECT_TRUE(PassesWithRoom(room, [&] {
            try {
                return OpenLocalInput(path) != nullptr && tell("opened");
            } catch (const std::bad_alloc&) {
                return tell("out of memory");
            }
        }));
        outcomes.insert(ReadText(outcome));
    }
    EXPECT_EQ(outcomes, (std::set<std::string>{"opened", "out of memory"}));
}

TEST(OpenLocalInput, NeverTakesAPathForAUrl)
{
    const std::string path = TestPath("a.wav");
    RunTool({"sox", "-n", path, "synth", "0.1", "sine"});
    EXPECT_TRUE(OpenLocalInput(path));
    EXPECT_FALSE(OpenLocalInput("concat:" + path + "|" + path));
    EXPECT_FALSE(OpenLocalInput("file:" + path));
}

std::string Playlist(std::string_view segment)
{
    return FormatString("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:0.1,\n%s\n#EXT-X-ENDLIST\n", segment);
}

// The input is opened only when it is a regular file: a pipe that nobody writes to would hold FFmpeg's open for ever.
// A format that names other files is refused whatever it names, as a playlist that names itself would be read
// without end, and some of them open what they name past our own opening.
TEST(OpenLocalInput, OpensOnlyRegularFilesAndNoFormatThatNamesOthers)
{
    RunTool({"sox", "-n", TestPath("a.wav"), "synth", "0.1", "sine"});
    RunTool({"ffmpeg", "-v", "error", "-i", TestPath("a.wav"), "-f", "mpegts", TestPath("a.ts")});
    RunTool({"mkfifo", TestPath("pipe.wav"), TestPath("pipe.ts"), TestPath("pipe.sub")});
    const std::string master = "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\n%s\n";
    WriteTestFile("b.m3u", FormatString(master.c_str(), "c.m3u"));
    WriteTestFile("c.m3u", FormatString(master.c_str(), "b.m3u"));
    const std::pair<std::string, bool> cases[] = {
        {TestPath("a.wav"), true},
        {TestPath("pipe.wav"), false},
        {WriteTestFile("pipe.m3u8", Playlist("pipe.ts")), false},
        {WriteTestFile("a.m3u8", Playlist("a.ts")), false},
        {WriteTestFile("self.m3u", FormatString(master.c_str(), "self.m3u")), false},
        {TestPath("b.m3u"), false},
        {WriteTestFile("pipe.ffconcat", "ffconcat version 1.0\nfile 'pipe.wav'\n"), false},
        {WriteTestFile("pipe.idx", "# VobSub index file, v7 (do not modify this line!)\nsize: 720x576\n"), false},
    };
    constexpr uint64_t kMostGrowth = 64 << 20; // FFmpeg may fail for want of memory, which is no refusal
    for (const auto& [path, opens] : cases) {
        EXPECT_TRUE(PassesWithinLimits([&] {
            const MemoryPeak peak;
            const InputFormatPtr input = OpenLocalInput(path);
            return bool(input) == opens && peak.GrowthBytes() < kMostGrowth;
        })) << path;
    }
}

class CancelledTask final : public LTaskContext {
public:
    bool IsCancelled() override { return true; }
};

TEST(OpenLocalInput, StopsReadingOnceTheTaskIsCancelledOrASignalHasCome)
{
    const std::string path = TestPath("a.wav");
    RunTool({"sox", "-n", path, "synth", "0.1", "sine"});
    {
        CancelledTask cancelled;
        const FFmpegTaskScope scope(cancelled);
        EXPECT_FALSE(OpenLocalInput(path));
    }
    EXPECT_TRUE(OpenLocalInput(path));

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CatchInterruptions();
            raise(SIGTERM);
            alarm(0); // no end by the signal after all
            std::exit(OpenLocalInput(path) ? 1 : 0);
        },
        ExitedWithCode(0), "");
}

// The names of an input's tags, and its longest text, over the dictionaries of the file and of its streams.
struct HeldTags {
    int names = 0;
    size_t longestText = 0;
    std::string title;
};

HeldTags ReadHeldTags(const AVFormatContext& input)
{
    HeldTags held;
    std::vector<const AVDictionary*> dictionaries = {input.metadata};
    for (const AVStream* stream : std::span(input.streams, input.nb_streams))
        dictionaries.push_back(stream->metadata);
    for (const AVDictionary* dictionary : dictionaries) {
        held.names = std::max(held.names, av_dict_count(dictionary));
        for (const AVDictionaryEntry* entry = nullptr;
             (entry = av_dict_get(dictionary, "", entry, AV_DICT_IGNORE_SUFFIX));) {
            held.longestText = std::max(held.longestText, std::strlen(entry->value));
            if (held.title.empty() && strcasecmp(entry->key, "title") == 0)
                held.title = entry->value;
        }
    }
    return held;
}

// The title, and this many values of one name after it.
std::string WriteVorbisComments(const std::string& from, const std::string& to, int values)
{
    RunTool(
        {"/usr/bin/python3", "-c",
         "import sys, shutil, mutagen\nshutil.copy(sys.argv[1], sys.argv[2])\nf = mutagen.File(sys.argv[2])\n"
         "f.tags.clear()\nf.tags['TITLE'] = 'Song'\nf.tags['COMMENT'] = ['c%d' % i for i in range(int(sys.argv[3]))]\n"
         "f.save()",
         from, to, IntToString(values)});
    return to;
}

// FFmpeg looks a tag up among all those it holds before it adds it, and copies the texts of a name whole to add one
// more to them: a few hundred kilobytes of tags would take it minutes. A disc uses a few of the first.
TEST(OpenLocalInput, KeepsNoMoreTagsThanADiscCouldUse)
{
    constexpr int kNames = 3000;
    std::string names = ";FFMETADATA1\ntitle=Song\nartist=Band\n";
    for (int i = 0; i < kNames; ++i)
        names += FormatString("name%d=text %d\n", i, i);
    const std::string metadata = WriteTestFile("tags.txt", names);
    const struct {
        const char* name;
        LStringList options;
        bool vorbisComments;
    } kFormats[] = {
        {"a.flac", {}, true}, {"a.ogg", {}, true},
        {"a.opus", {}, true}, {"a.oga", {"-c:a", "flac"}, true},
        {"a.mka", {}, false}, {"a.m4a", {"-movflags", "use_metadata_tags"}, false},
        {"a.wma", {}, false},
    };
    for (const auto& [name, options, vorbisComments] : kFormats) {
        SCOPED_TRACE(name);
        const std::string path = TestPath(name);
        LStringList arguments = {"ffmpeg", "-v",         "error", "-f",     "lavfi", "-i", "sine=d=0.1",
                                 "-f",     "ffmetadata", "-i",    metadata, "-map",  "0",  "-map_metadata",
                                 "1"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(path);
        RunTool(arguments);
        const InputFormatPtr input = OpenLocalInput(path);
        ASSERT_TRUE(input);
        const HeldTags held = ReadHeldTags(*input);
        EXPECT_LE(held.names, kMostTagNames);
        EXPECT_GT(held.names, 2);
        EXPECT_EQ(held.title, "Song");

        if (vorbisComments) {
            const InputFormatPtr repeated = OpenLocalInput(WriteVorbisComments(path, TestPath("repeated"), 20'000));
            ASSERT_TRUE(repeated);
            const HeldTags values = ReadHeldTags(*repeated);
            EXPECT_GT(values.longestText, kMostTagTextBytes / 2);
            EXPECT_LT(values.longestText, kMostTagTextBytes + 16);
            EXPECT_EQ(values.title, "Song");
        }
    }
}

// Ogg's CRC: polynomial 0x04C11DB7, neither reflected nor inverted.
uint32_t OggCrc(ByteSpan bytes)
{
    uint32_t crc = 0;
    for (const uint8_t byte : bytes) {
        crc ^= uint32_t(byte) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000U) ? (crc << 1) ^ 0x04C11DB7U : crc << 1;
    }
    return crc;
}

// The stream again and again, each time with a serial number of its own, as a radio recording chains its songs.
LByteBuffer ChainOggStreams(const LByteBuffer& stream, int links)
{
    LByteBuffer chain;
    for (int link = 0; link < links; ++link) {
        for (size_t at = 0; at + 27 <= stream.size();) {
            const size_t segments = stream[at + 26];
            size_t size = 27 + segments;
            for (size_t i = 0; i < segments; ++i)
                size += stream[at + 27 + i];
            LByteBuffer page(stream.begin() + std::ptrdiff_t(at), stream.begin() + std::ptrdiff_t(at + size));
            const uint32_t serial = 1000 + uint32_t(link);
            const uint32_t none = 0;
            std::memcpy(&page[14], &serial, 4);
            std::memcpy(&page[22], &none, 4);
            const uint32_t crc = OggCrc(page);
            std::memcpy(&page[22], &crc, 4);
            chain.insert(chain.end(), page.begin(), page.end());
            at += size;
        }
    }
    return chain;
}

// Each stream of a chain names the program that wrote it, which FFmpeg would add to the same name again and again.
TEST(OpenLocalInput, ReadsAChainOfOggStreamsWhole)
{
    const std::string link = TestPath("link.opus");
    RunTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=d=0.02", "-b:a", "6k", link});
    constexpr int kLinks = 3000;
    const std::string path = WriteTestFile("chain.opus", ChainOggStreams(ReadBytes(link), kLinks));
    const auto readWhole = [](const std::string& file) {
        const InputFormatPtr input = OpenLocalInput(file);
        EXPECT_TRUE(input);
        const PacketPtr packet = MakePacket();
        int64_t packets = 0;
        while (input && ReadInputPacket(*input, *packet) >= 0) {
            ++packets;
            av_packet_unref(packet.get());
        }
        return std::pair(packets, input ? ReadHeldTags(*input) : HeldTags());
    };
    const auto [linkPackets, linkTags] = readWhole(link);
    const auto [packets, tags] = readWhole(path);
    EXPECT_EQ(packets, kLinks * linkPackets);
    EXPECT_GT(tags.longestText, kMostTagTextBytes / 2);
    EXPECT_LT(tags.longestText, kMostTagTextBytes + 64);
}

} // namespace
} // namespace tolvane
