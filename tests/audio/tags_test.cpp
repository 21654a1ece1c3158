/*
 * Checks what ReadSoundFileTags makes of ID3, APE, Vorbis, RIFF and other tags. The tests have
 * ffmpeg or mutagen write a file, or lay out its bytes by hand, then read it back and compare
 * names, values and markers. Scripts that name a file without a directory count on running in the
 * one that TestPath gives, where MakeSoundFile put that file before. Several tests also bound
 * memory or time, or cancel the reading on its way.
 */
#include "audio/open_audio.h"
#include "audio/tags/sound_metadata.h"
#include "audio/tags/tag_text.h"
#include "tests/audio/sounds.h"
#include "tests/support/files.h"
#include "tests/support/limited_run.h"
#include "tests/support/memory_peak.h"
#include "tests/support/recording_task.h"
#include "tests/support/tools.h"

#include <gmock/gmock.h>

namespace tolvane {
namespace {

using namespace test;
using namespace testing;

// A failed read is recorded but doesn't end the test, so the caller goes on with whatever was
// filled in.
LSoundMetadata ReadTags(const std::string& path)
{
    LSoundMetadata metadata;
    EXPECT_TRUE(ReadSoundFileTags(metadata, path));
    return metadata;
}

// Passes when the tags include all the expected pairs, whatever else is there, such as the
// encoder's name that ffmpeg adds. Tests that must rule out extra tags compare the whole map
// instead.
Matcher<LStringMap> Holds(const LStringMap& expected)
{
    return IsSupersetOf(std::vector<LStringMap::value_type>(expected.begin(), expected.end()));
}

// The globals() line makes each frame class known by its bare name, so a script can write
// TIT2(...) without an import.
void RunMutagen(const std::string& script)
{
    RunTool({"/usr/bin/python3", "-c",
             "from mutagen.id3 import ID3, Frames\nfrom mutagen.wave import WAVE\n"
             "globals().update(Frames)\n" +
                 script});
}

TEST(Id3, ReadsWhatMutagenWritesInEveryEncoding)
{
    // Version 0 keeps ffmpeg from writing an ID3v2 tag of its own, so the one at the front is
    // mutagen's.
    const std::string path = MakeSoundFile("a.mp3", 0.1, {"-id3v2_version", "0"});
    // Encodings 0 and 1 are Latin-1 and UTF-16 with a byte order mark; 2 and 3, UTF-16BE and
    // UTF-8, exist only since version 2.4, hence the pairing.
    for (const auto& [version, encoding] : {std::pair(3, 0), {3, 1}, {4, 2}, {4, 3}}) {
        RunMutagen(FormatString(R"(
tags, e = ID3(), %d
for frame in [APIC(e, 'image/png', 3, '', bytes(300)), TIT2(e, 'Café ' * 40), TPE1(e, 'Björk'), TCON(e, '(17)'),
              TDRC(e, '2001-12-24T09:30:00'), TPE3(e, 'Maestro'), COMM(e, 'eng', 'why', 'because'), PCNT(7),
              USLT(e, 'eng', 'd', 'la la'), WXXX(e, 'home', 'http://x/'), POPM('a@b', 200)]:
    tags.add(frame)
version = %d
if version == 3:
    tags.update_to_v23()
tags.save('a.mp3', v2_version=version))",
                                encoding, version));
        const LSoundMetadata metadata = ReadTags(path);
        // "Café " has 5 characters but takes 6 bytes in UTF-8, and 40 of them make 240. The space
        // at the end counts, so it must not be trimmed.
        EXPECT_EQ(metadata.Get(kTagTitle).size(), 240U);
        // For version 2.3 mutagen splits the TDRC into a year, a day with month, and a time
        // without seconds. The reader has to join them to the same DATE and TIME as in 2.4, with
        // 00 for the seconds.
        EXPECT_THAT(metadata.Tags(), Holds({{"ARTIST", "Björk"},
                                            {"GENRE", "Rock"},
                                            {"DATE", "2001-12-24"},
                                            {"TIME", "09:30:00"},
                                            {"ID3/TPE3", "Maestro"},
                                            {"ID3/comment_1_text", "because"},
                                            {"PLAYCOUNT", "7"},
                                            {"LYRICS", "la la"},
                                            {"URL", "http://x/"},
                                            {"RATING", "200"}}));
    }
}

TEST(Id3, StepsOverAPictureWithoutReadingItAndReadsTheFramesAfterIt)
{
    // 200 MiB still fits the 28 bits of a tag's size, which end just below 256 MiB.
    constexpr uint32_t kPictureBytes = 200 << 20;
    const std::string path = WriteWithPictureTag("a.mp3", kPictureBytes);
    // Made after the file is written, so that only the reading counts.
    const MemoryPeak peak;
    EXPECT_THAT(ReadTags(path).Tags(), Holds({{"TITLE", "Cover"}, {"ARTIST", "Painter"}}));
    // The limit lies far below the size of the picture, so reading it into memory would fail here.
    // The artist, which is stored behind the picture, shows that the reader went on at the right
    // place.
    EXPECT_LT(peak.GrowthBytes(), 32 << 20);
}

TEST(Id3, Version1FillsTheGapsOfVersion2)
{
    ByteWriter file;
    // A version 2.2 tag, whose frames have 3-letter names, 3-byte sizes and no flags. The frames
    // take 10 + 10 + 7 = 27 bytes of the 32 that the header gives.
    file.Text(std::string_view("ID3\2\0\0\0\0\0\x20"
                               "TT2\0\0\4\0New"
                               "TCO\0\0\4\0((x"
                               "CNT\0\0\1\7",
                               37));
    // The first 5 zeros fill the tag up to its 32 bytes; the other 15 lie between the tags.
    file.Zeros(20);
    // The widths add up to the 128 bytes that a version 1 tag takes at the end of a file. The
    // comment's 29 bytes end in a zero, which marks the next byte as the track number, 5, before
    // the genre.
    for (const auto& [text, width] :
         {std::pair("TAG", 3), {"Old", 30}, {"\x80uro", 30}, {"", 30}, {"1999", 4}, {"Hi", 29}, {"\5\x43", 2}})
        file.PaddedText(text, width);
    // This compares the whole map, so nothing more may turn up: no ALBUM from the empty field and
    // no PLAYCOUNT from the one-byte counter. Title and genre of version 2 win, and "((x" is the
    // escaped form of "(x". In code page 1252, 0x80 is the euro sign.
    EXPECT_EQ(ReadTags(WriteTestFile("a.mp3", file.Data())).Tags(), LStringMap({{"TITLE", "New"},
                                                                                {"ARTIST", "€uro"},
                                                                                {"DATE", "1999-01-01"},
                                                                                {"COMMENT", "Hi"},
                                                                                {"TRACKNUMBER", "5"},
                                                                                {"GENRE", "(x"}}));

    LSoundMetadata metadata;
    // Three bytes start like a tag but end before its header does.
    EXPECT_FALSE(ReadSoundFileTags(metadata, WriteTestFile("b.mp3", "ID3")));
    EXPECT_FALSE(ReadSoundFileTags(metadata, TestPath("missing.mp3")));
}

// One frame for Id3Tag to store. The content goes in unchanged and its size is worked out from it,
// so a case that sets a flag has to supply the bytes which that flag calls for.
struct Id3Frame {
    std::string_view id;
    std::string content; // as stored, flags' additions and all
    uint16_t flags = 0;
};

// The artist follows the frame of interest.
std::string Id3Tag(int version, uint8_t flags, std::string_view extendedHeader, std::vector<Id3Frame> frames)
{
    // A reader that takes the wrong length for the frame before loses this one, so each case
    // checks the artist too. The explicit length keeps the zero in front, the encoding byte.
    frames.push_back({"TPE1", std::string("\0Art", 4)});
    ByteWriter body;
    body.Text(extendedHeader);
    for (const auto& [id, content, frameFlags] : frames) {
        body.Text(id);
        // Sizes of frames are syncsafe in 2.4 but plain 32-bit numbers in 2.3. The two look the
        // same below 128.
        if (version == 4)
            SyncSafe(body, content.size());
        else
            body.U32Be(content.size());
        body.U16Be(frameFlags);
        body.Text(content);
    }
    body.Zeros(16);
    std::string stored(AsText(body.Data()));
    // The zeros go in after the frames were written, so the frame's size still says 8 for
    // "\0Un\xFFsync" while 9 bytes are stored. Stepping by 2 passes the byte 0xFF and its new
    // zero. In 2.4 the content comes with its zeros and the size counts them.
    if (version < 4 && (flags & 0x80)) { // the whole tag, with every size as it was before
        for (size_t at = 0; (at = stored.find('\xFF', at)) != std::string::npos; at += 2)
            stored.insert(at + 1, 1, '\0');
    }
    ByteWriter tag;
    tag.Text("ID3");
    tag.U8(version);
    tag.U8(0);
    tag.U8(flags);
    // The outer size, unlike those of the frames, counts the inserted zeros, because it tells
    // where the tag ends in the file.
    SyncSafe(tag, stored.size());
    tag.Text(stored);
    return std::string(AsText(tag.Data()));
}

// By zlib itself, and with what a writer puts in front: the size in 2.3, a syncsafe one in 2.4.
std::string Compressed(int version, std::string_view text)
{
    ByteWriter out;
    if (version == 4)
        SyncSafe(out, text.size());
    else
        out.U32Be(text.size());
    // The text travels as a program argument, which a zero byte would end, so it can't start with
    // encoding 0; the callers use 3.
    out.Text(RunTool({"/usr/bin/python3", "-c",
                      "import sys, zlib; sys.stdout.buffer.write(zlib.compress(sys.argv[1].encode('latin-1')))",
                      std::string(text)}));
    return std::string(AsText(out.Data()));
}

// Tags as older players and encoders wrote them. Mutagen reads each the same.
TEST(Id3, HonoursTheFlagsOfTagsAndFrames)
{
    using namespace std::string_literals;
    const struct {
        const char* name;
        // The extended header's size leaves out its own 4 bytes in 2.3, so 6 stands for 10 bytes;
        // in 2.4 it counts them, so 6 is all. In the frame flags of 2.4, 0x01 announces a length
        // in front, 0x02 unsynchronisation, 0x04 encryption and 0x08 compression; in 2.3, 0x80
        // means compression.
        std::string tag;
        // Empty where the frame can't be read, as with the encrypted one; the artist after it is
        // expected all the same.
        const char* title;
    } kTags[] = {
        {"extended 2.3", Id3Tag(3, 0x40, "\0\0\0\6\0\0\0\0\0\0"s, {{"TIT2", "\0Extended"s}}), "Extended"},
        {"extended 2.4", Id3Tag(4, 0x40, "\0\0\0\6\1\0"s, {{"TIT2", "\0Extended"s}}), "Extended"},
        {"unsynchronised 2.3", Id3Tag(3, 0x80, {}, {{"TIT2", "\0Un\xFFsync"s}}), "Un\u00FFsync"},
        {"unsynchronised 2.4 tag", Id3Tag(4, 0x80, {}, {{"TIT2", "\0Un\xFF\0sync"s}}), "Un\u00FFsync"},
        {"unsynchronised 2.4 frame", Id3Tag(4, 0, {}, {{"TIT2", "\0\0\0\x08\0Un\xFF\0sync"s, 0x03}}), "Un\u00FFsync"},
        {"compressed 2.3", Id3Tag(3, 0, {}, {{"TIT2", Compressed(3, "\3Packed"), 0x80}}), "Packed"},
        {"compressed 2.4", Id3Tag(4, 0, {}, {{"TIT2", Compressed(4, "\3Packed"), 0x09}}), "Packed"},
        {"encrypted 2.4", Id3Tag(4, 0, {}, {{"TIT2", "\x80\3Secret", 0x04}}), ""},
    };
    for (const auto& [name, tag, title] : kTags) {
        SCOPED_TRACE(name);
        const std::string path = WriteTestFile("a.mp3", tag + std::string(64, '\0')); // then the sound
        // Mutagen reads the file first. If this check fails, the tag was built wrongly; if only
        // those below fail, the reader is at fault.
        EXPECT_EQ(RunTool({"/usr/bin/python3", "-c",
                           "import sys\nfrom mutagen.id3 import ID3\nt = ID3(sys.argv[1])\n"
                           "sys.stdout.buffer.write(f\"{t.get('TIT2', '')}|{t.get('TPE1', '')}\".encode())",
                           path}),
                  std::string(title) + "|Art");
        const LSoundMetadata metadata = ReadTags(path);
        EXPECT_EQ(metadata.Get(kTagTitle), title);
        EXPECT_EQ(metadata.Get(kTagArtist), "Art");
    }
}

// Not even the name of the program that made it.
TEST(WaveTags, AFileWithoutTagsReadsNone)
{
    LSoundMetadata metadata;
    // "bitexact" keeps ffmpeg from naming itself in the file, and "-map_metadata -1" drops what
    // the input brings. Finding no tags makes the result false, even though the file is sound.
    EXPECT_FALSE(
        ReadSoundFileTags(metadata, MakeSoundFile("bare.wav", 0.1, {"-fflags", "+bitexact", "-map_metadata", "-1"})));
    EXPECT_TRUE(metadata.Tags().empty());
}

TEST(SoundFileTags, TextsAlwaysComeOutAsWholeUtf8)
{
    // The frame claims UTF-8 with its 3, but a lone 0xE9 at the end is no valid sequence. The
    // reader has to fall back to a single-byte reading, where 0xE9 is "é".
    const std::string_view mislabelled("ID3\4\0\0\0\0\0\x0F"
                                       "TIT2\0\0\0\5\0\0"
                                       "\3Caf\xE9",
                                       25);
    EXPECT_EQ(ReadTags(WriteTestFile("a.mp3", mislabelled)).Get(kTagTitle), "Café");
    // Code page 1258 puts tone marks after their letter, so a converter may hold the last letter
    // back to wait for one. The final "a" must come out even so.
    EXPECT_EQ(CodePageToUtf8String(1258, "Hoa"), "Hoa");
}

TEST(Id3, CuePointsBecomeMarkers)
{
    // Pairs of a name and a position, each ended by a zero, 19 bytes with the encoding. The pieces
    // are separate literals because "\0" directly before "1500" would be read as the octal escape
    // \015. The last name, "odd", has no position and gives no marker.
    const std::string_view tag("ID3\3\0\0\0\0\0\x1D"
                               "QCUE\0\0\0\x13\0\0"
                               "\0"
                               "a\0"
                               "1500\0"
                               "b\0"
                               "20000\0"
                               "odd",
                               39);
    EXPECT_THAT(ReadTags(WriteTestFile("a.mp3", tag)).GetMarkers(),
                ElementsAre(FieldsAre(1, "a", 1500, 1500, _, _), FieldsAre(2, "b", 20000, 20000, _, _)));
}

// A file may hold hundreds of thousands of cue points or comments in a few megabytes; a track keeps the first.
TEST(SoundFileTags, KeepNoMoreMarkersAndCommentsThanATrackCouldUse)
{
    constexpr uint32_t kPoints = 200'000;
    ByteWriter cuePairs;
    // The pairs come to about 2.8 MB, and the comments further down add 200,000 * 16 bytes = 3.2
    // MB.
    cuePairs.U8(3); // UTF-8
    for (uint32_t i = 0; i < kPoints; ++i) {
        cuePairs.Text(FormatString("p%u", i));
        cuePairs.U8(0);
        cuePairs.Text(IntToString(i));
        cuePairs.U8(0);
    }
    // Yields the same four bytes as SyncSafe, the highest 7 bits first. The tag is of version 2.4,
    // so the frame's size needs them as well as the tag's.
    const auto syncSafe = [](ByteWriter& out, uint32_t size) {
        for (const int shift : {21, 14, 7, 0})
            out.U8((size >> shift) & 0x7F);
    };
    ByteWriter frames;
    frames.Text("QCUE");
    syncSafe(frames, uint32_t(cuePairs.Data().size()));
    frames.U16Be(0);
    frames.Bytes(cuePairs.Data());
    // Needs its explicit length, as the text is full of zeros: a 10-byte frame header and 6 bytes
    // of content.
    const std::string_view comment("COMM\0\0\0\6\0\0\0eng\0x", 16);
    for (uint32_t i = 0; i < kPoints; ++i)
        frames.Text(comment);
    ByteWriter id3;
    id3.Text("ID3");
    id3.Bytes(AsBytes(std::string_view("\4\0\0", 3)));
    syncSafe(id3, uint32_t(frames.Data().size()));
    id3.Bytes(frames.Data());

    ByteWriter cues;
    cues.U32Le(kPoints);
    for (uint32_t i = 0; i < kPoints; ++i) {
        // A cue point takes 24 bytes: its number, a play position, the chunk that it points into,
        // two offsets and the frame within the sound. That last field is the index here, so a
        // marker's position tells which point it came from.
        cues.U32Le(i + 1);
        cues.U32Le(0);
        cues.Text("data");
        cues.U32Le(0);
        cues.U32Le(0);
        cues.U32Le(i);
    }
    // The RIFF size in the header stays as ffmpeg wrote it, so the test counts on the reader
    // looking at chunks beyond it.
    ByteWriter wave(ReadBytes(MakeSoundFile("a.wav", 0.1)));
    wave.Text("cue ");
    wave.U32Le(cues.Data().size());
    wave.Bytes(cues.Data());

    for (const auto& [name, bytes] : {std::pair("cues.mp3", id3.Data()), {"cues.wav", wave.Data()}}) {
        const std::string path = WriteTestFile(name, bytes);
        const MemoryPeak peak;
        const LSoundMetadata metadata = ReadTags(path);
        const std::vector<MarkerRecord> markers = metadata.GetMarkers();
        // Allows for the file itself and some copies of it, but not for a large record per point
        // or comment.
        EXPECT_LT(peak.GrowthBytes(), 4 * bytes.size() + (uint64_t{64} << 20)) << name; // the allocator's own too
        EXPECT_EQ(metadata.Get("comment_count", "ID3"), std::string_view(name) == "cues.mp3" ? "99" : "") << name;
        // Ends the test when the count is wrong, since front() and back() need markers. Positions
        // 0 and 98 then show that the first 99 were kept.
        ASSERT_EQ(markers.size(), 99U) << name;
        EXPECT_EQ(markers.front().position, 0) << name;
        EXPECT_EQ(markers.back().position, 98) << name;
    }
}

// A few megabytes of Vorbis comments hold hundreds of thousands, of many names or of one: a disc uses a few of the
// first, and the others are read over in time that grows with their bytes, both for the tags and for the sound.
TEST(SoundFileTags, ReadHundredsOfThousandsOfVorbisCommentsInBoundedTime)
{
    constexpr int kComments = 200'000;
    for (const auto& [name, oneName] : {std::pair("a.flac", false), {"a.ogg", true}, {"a.opus", false}}) {
        SCOPED_TRACE(name);
        const std::string path = MakeSoundFile(name, 0.5);
        // Title and artist are set before the flood, so they are among the first comments that a
        // reader meets.
        RunTool({"/usr/bin/python3", "-c",
                 "import sys, mutagen\nf = mutagen.File(sys.argv[1])\nf.tags.clear()\n"
                 "f.tags['TITLE'] = 'Song'\nf.tags['ARTIST'] = 'Band'\nn = int(sys.argv[2])\n"
                 "f.tags.extend(('COMMENT' if sys.argv[3] == '1' else 'NAME%d' % i, 'c%d' % i) for i in range(n))\n"
                 "f.save()",
                 path, IntToString(kComments), oneName ? "1" : "0"});
        // One result stands for both passes over the comments: reading the tags, then opening the
        // sound. The lambda stops at the first step that fails.
        EXPECT_TRUE(PassesWithinLimits([&] {
            LSoundMetadata metadata;
            RecordingTask task;
            LSoundSource source;
            return ReadSoundFileTags(metadata, path) && metadata.Get(kTagTitle) == "Song" &&
                   metadata.Get(kTagArtist) == "Band" &&
                   OpenAudioForBurn(source, path, task, TestPath("temp/")) == TaskResult::Done &&
                   source->GetLength() > 0;
        }));
    }
}

// The Vorbis comments of a FLAC file, which FFmpeg parses once it has read them all, the items of an APE tag and the
// frames of an ID3 tag are walked in loops that the file's own counts drive. A cancel that comes on the way leaves out
// what follows, here the tag that comes last. The task turns cancelled the second time that it is asked; FFmpeg asks
// only so often.
TEST(SoundFileTags, ACancelEndsTheWalkOverManyTagsBeforeTheLast)
{
    constexpr int kTags = 300'000;
    const std::string kTitle = "The title, which comes after all the other tags";
    const std::string flac = MakeSoundFile("many.flac", 0.1);
    RunTool({"/usr/bin/python3", "-c",
             "import sys, mutagen\nf = mutagen.File(sys.argv[1])\nf.tags.clear()\n"
             "f.tags.extend(('COMMENT', 'c%d' % i) for i in range(int(sys.argv[2])))\n"
             "f.tags['TITLE'] = sys.argv[3]\nf.save()",
             flac, IntToString(kTags), kTitle});
    const std::string ape = MakeSoundFile("many.wv", 0.1);
    RunTool({"/usr/bin/python3", "-c",
             "import sys\nfrom mutagen.apev2 import APEv2\nt = APEv2()\n"
             "for i in range(int(sys.argv[2])): t['Item%d' % i] = 'v'\n"
             "t['Title'] = sys.argv[3]\nt.save(sys.argv[1])", // the longest item, which mutagen puts last
             ape, IntToString(kTags), kTitle});
    const std::string mp3 = MakeSoundFile("many.mp3", 0.1);
    RunTool({"/usr/bin/python3", "-c",
             "import sys\nfrom mutagen.id3 import ID3, TXXX, WXXX\nt = ID3()\n"
             "for i in range(int(sys.argv[2])): t.add(TXXX(encoding=3, desc='d%d' % i, text='v'))\n"
             "t.add(WXXX(encoding=3, url=sys.argv[3]))\nt.save(sys.argv[1])", // mutagen puts it last
             mp3, IntToString(kTags), kTitle});
    for (const auto& [path, last] : {std::pair(flac, kTagTitle), {ape, kTagTitle}, {mp3, "URL"}}) {
        for (const bool cancel : {false, true}) {
            SCOPED_TRACE(path + (cancel ? " cancelled" : ""));
            int asked = 0;
            RecordingTask task;
            // Counts the questions in both runs but answers yes only in the cancelled one, from
            // the second question on. The other run proves that the last tag is reached when
            // nothing stops the walk.
            task.cancelWhen = [&] { return ++asked >= 2 && cancel; };
            LSoundMetadata metadata;
            // The result is left aside, since what counts is which tags were filled in.
            ReadSoundFileTags(metadata, path, task);
            EXPECT_EQ(metadata.Get(last), cancel ? "" : kTitle);
            // Without this, a reader that lost the last tag for some other reason would pass as
            // cancelled. The run without a cancel demands no number.
            EXPECT_GE(asked, cancel ? 2 : 0);
        }
    }
}

TEST(SoundFileTags, ReadsWhatFFmpegWrites)
{
    // The author goes along because ffmpeg fills an AIFF file's author chunk from that key and not
    // from the artist.
    const LStringList tags = {"-metadata", "title=Süß",      "-metadata", "artist=Someone",
                              "-metadata", "author=Someone", "-metadata", "album=Songs"};
    for (const char* name : {"a.mp3", "a.wav", "a.aiff", "a.flac", "a.ogg", "a.opus", "a.m4a", "a.wv", "a.mka"}) {
        const LSoundMetadata metadata = ReadTags(MakeSoundFile(name, 0.1, tags));
        EXPECT_THAT(metadata.Tags(), Holds({{"TITLE", "Süß"}, {"ARTIST", "Someone"}})) << name;
        EXPECT_EQ(metadata.Get(kTagAlbum), std::string_view(name) == "a.aiff" ? "" : "Songs") << name; // no chunk
    }
}

TEST(SoundFileTags, ReadAnId3TagInFrontOfOtherFormatsWithoutItsPicture)
{
    constexpr uint32_t kPictureBytes = 64 << 20;
    for (const char* name : {"a.aac", "a.flac"}) {
        const LByteBuffer sound = ReadBytes(MakeSoundFile(name, 0.1, {"-metadata", "album=Songs"}));
        const std::string path = WriteWithPictureTag(std::string("tagged ") + name, kPictureBytes, sound);
        const MemoryPeak peak;
        const LSoundMetadata metadata = ReadTags(path);
        // Half the picture is 32 MiB, so holding the picture in memory even once would fail.
        EXPECT_LT(peak.GrowthBytes(), kPictureBytes / 2) << name;
        EXPECT_THAT(metadata.Tags(), Holds({{"TITLE", "Cover"}, {"ARTIST", "Painter"}})) << name;
        // The FLAC file has its own comments behind the ID3 tag, and both have to be read. An AAC
        // stream has no place for the album, so nothing is expected there.
        EXPECT_EQ(metadata.Get(kTagAlbum), std::string_view(name) == "a.flac" ? "Songs" : "")
            << name; // in its comments
    }
}

TEST(SoundFileTags, AnApeTagFillsWhatTheId3TagsOfAnMp3LeaveOut)
{
    const std::string path = MakeSoundFile("a.mp3", 0.1, {"-metadata", "title=From Id3"});
    // The title is in both tags and must stay that of ID3; the artist is only in the APE tag. The
    // cover is a binary item that must not get in the way.
    RunTool({"/usr/bin/python3", "-c",
             "import sys\nfrom mutagen.apev2 import APEv2\nt = APEv2()\nt['Title'] = 'From Ape'\n"
             "t['ARTIST'] = 'Ape Artist'\nt['Cover Art (Front)'] = b'x'\nt.save(sys.argv[1])",
             path});
    EXPECT_THAT(ReadTags(path).Tags(), Holds({{"TITLE", "From Id3"}, {"ARTIST", "Ape Artist"}}));
}

TEST(WaveTags, PreferId3ToInfoAndInfoToBroadcastFields)
{
    // Puts the same kinds of text into several chunks: the title into INFO and later ID3, the
    // comment into INFO against the description in bext. The originator and the time reference
    // have no rival, so they must come through from bext.
    const std::string path =
        MakeSoundFile("a.wav", 0.1,
                      {"-write_bext", "1", "-metadata", "description=bext", "-metadata", "originator=Studio",
                       "-metadata", "time_reference=12", "-metadata", "comment=info", "-metadata", "title=info"});
    RunMutagen("f = WAVE('a.wav'); f.add_tags(); f.tags.add(TIT2(3, 'id3')); f.save()");
    EXPECT_THAT(ReadTags(path).Tags(),
                Holds({{"TITLE", "id3"}, {"COMMENT", "info"}, {"ORIGINATOR", "Studio"}, {"TIMEREFLOW", "12"}}));
}

TEST(WaveTags, ReadsCartCuePointsAndCodePages)
{
    ByteWriter cart;
    cart.Text("0101Title");
    // The layout of a cart chunk is fixed: the version takes 4 bytes and the title 64, the timers
    // begin at 684, and the free text follows at 2048.
    cart.PadTo(684);
    cart.Text("SEG1\x09");
    cart.PadTo(2048);
    cart.Text("odd");

    ByteWriter cues;
    cues.U32Le(2);
    // Both points are 8 + 12 + 4 = 24 bytes long and differ only in the chunk they refer to. The
    // one into "slnt" gives no marker, yet the other keeps its number, 2.
    for (const std::string_view chunk : {"slnt", "data"}) {
        cues.PaddedText("cue", 8);
        cues.PaddedText(chunk, 12);
        cues.U32Le(4410);
    }

    ByteWriter file(ReadBytes(MakeSoundFile("a.wav", 0.1)));
    // The artist's size of 3 counts the closing zero but not the pad byte after it. 0xDF 0xED is
    // "Ян" in code page 1251.
    const std::string_view info("INFOIART\3\0\0\0\xDF\xED\0\0", 16);
    // 0xE3 0x04 is 1251 in little-endian order. The chunk comes after the LIST that it applies to,
    // so the text can't be converted before the later chunks have been seen.
    const std::string_view cyrillic("\xE3\4\0\0\0\0\0\0", 8);
    for (const auto& [id, content] : {std::pair("cart", cart.Data()),
                                      {"cue ", cues.Data()},
                                      {"LIST", AsBytes(info)},
                                      {"CSET", AsBytes(cyrillic)}}) {
        file.Text(id);
        file.U32Le(content.size());
        file.Bytes(content);
        // Chunks start at even offsets, and the pad byte isn't part of the size written above. The
        // cart chunk, with 2051 bytes, needs one.
        file.Align(2);
    }
    const LSoundMetadata metadata = ReadTags(WriteTestFile("a.wav", file.Data()));
    EXPECT_THAT(metadata.Tags(), Holds({{"CARTVERSION", "0101"},
                                        {"TITLE", "Title"},
                                        {"POSTTIMER1USAGE", "SEG"},
                                        {"POSTTIMER1VALUE", "9"},
                                        {"TAGTEXT", "odd "},
                                        {"ARTIST", "Ян"}}));
    EXPECT_THAT(metadata.GetMarkers(), ElementsAre(FieldsAre(2, "cue", 4410, 4410, MarkerPositionType::Frames, 44100)));
}

} // namespace
} // namespace tolvane
