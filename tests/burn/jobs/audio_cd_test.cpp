#include "audio/effects/sound_tasks.h"
#include "audio/open_audio.h"
#include "audio/sources/sample_conversion.h"
#include "base/file_system.h"
#include "burn/device/audio_cd_source.h"
#include "burn/device/disc_info.h"
#include "burn/jobs/audio_cd_job.h"
#include "tests/burn/jobs/drive_fixture.h"
#include "tests/support/damaged_sound.h"
#include "tests/support/limited_run.h"

#include <filesystem>

#include <sys/stat.h>

namespace tolvane::test {
namespace {

using enum BurnError;
using testing::ContainsRegex;
using testing::HasSubstr;

constexpr size_t kSector = 2352;

LByteBuffer ReadAsPcm(const LSoundSource& source)
{
    std::vector<float> sound(source->GetLength() * 2);
    source->Read(sound.data(), source->GetLength());
    std::vector<int16_t> samples(sound.size());
    FloatToInt16Samples(samples.data(), sound.data(), sound.size());
    const ByteSpan bytes = BytesOf<int16_t>(samples);
    return {bytes.begin(), bytes.end()};
}

class AudioCd : public DriveTest {
protected:
    AudioCd()
    {
        drive.InsertBlank("CD-R");
        kNormalizeLevelSetting.Set(0);
    }

    // A WAVE file of noise, which the burn must open itself. Returns the samples.
    LByteBuffer AddTrack(size_t bytes, std::string title = {}, std::string performer = {})
    {
        const std::string name = FormatString("track%d", ++trackCount);
        const LByteBuffer samples = NoiseBytes(bytes, trackCount);
        WriteTestFile(name + ".s16", samples);
        RunTool({"sox", "-r", "44100", "-c", "2", name + ".s16", name + ".wav"});
        AddAudioCDTrack(tree, trackCount,
                        {{}, TestPath(name + ".wav"), std::move(title), std::move(performer), "Folk"});
        return samples;
    }

    BurnErrorCode Burn()
    {
        settings.Save();
        AudioCDBurnJob job(tree);
        job.SetAlbum("Night Ferry", "Various");
        BurnAudioCD(task, job);
        return job.error;
    }

    // The job's progress reaches this thread only now and then, so the drive holds the second write until the first
    // track has been cut short.
    void CutTheFirstTrackWhileItIsBurned()
    {
        drive.Stall(SimulatedDrive::kWrite, 2);
        task.cancelWhen = [this] {
            if (drive.HasStalled() && !std::exchange(truncated, true)) {
                std::filesystem::resize_file(TestPath("track1.wav"), 100 * kSector);
                drive.ClearFaults();
            }
            return false;
        };
    }

    // Each track is filled up to a whole sector, and to four seconds.
    void ExpectDiscHolds(const std::vector<LByteBuffer>& tracks, size_t pauseSectors)
    {
        LByteBuffer expected;
        for (const LByteBuffer& track : tracks) {
            const size_t start = expected.empty() ? 0 : expected.size() + pauseSectors * kSector;
            expected.resize(start + std::max<size_t>(300, (track.size() + kSector - 1) / kSector) * kSector);
            std::ranges::copy(track, expected.begin() + ptrdiff_t(start));
        }
        EXPECT_TRUE(ReadBytes(drive.PathOf("disc.bin")) == expected);
    }

    std::string CdInfo()
    {
        return RunTool(
            {"env", "-C", drive.PathOf(""), "cd-info", "--no-device-info", "--no-cddb", "--cue-file", "disc.cue"});
    }

    LAbstractFileSystem tree;
    int trackCount = 0;
    bool truncated = false; // by CutTheFirstTrackWhileItIsBurned
};

TEST_F(AudioCd, IsSampleExactInBothModes)
{
    const std::vector tracks = {AddTrack(500 * kSector + 400), AddTrack(4000), AddTrack(450 * kSector)};
    const struct {
        bool atOnce;
        double seconds;
        size_t pause;
        const char* thirdTrack;
    } modes[] = {{false, 5, 150, "3: 00:16:51"}, {true, 3, 225, "3: 00:18:51"}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.thirdTrack);
        drive.InsertBlank("CD-R");
        settings.sessionAtOnce = mode.atOnce;
        settings.audioPause = mode.seconds;
        ASSERT_THAT(Burn(), EndsAs(None));
        EXPECT_THAT(drive.Commands(), testing::Not(testing::Contains(HasSubstr("-> 05/"))));
        EXPECT_FALSE(FileExists(drive.PathOf("disc.unfinished")));
        ExpectDiscHolds(tracks, mode.pause);
        EXPECT_THAT(CdInfo(), HasSubstr(mode.thirdTrack));
    }
    EXPECT_THAT(task.statuses, testing::IsSupersetOf({"Checking drive and media", "Calculating Duration",
                                                      "Writing Lead-In", "Burning Track 3", "Finalizing this disc"}));
}

// Without pauses, tracks cut from one recording at any sample run on into each other: each begins on the sector
// nearest to its join, and only the last is filled up, so that the disc holds what sox makes of the files joined. A
// track shorter than a CD allows is still filled up to four seconds.
TEST_F(AudioCd, TracksWithoutPausesRunOnIntoEachOther)
{
    constexpr size_t kFrame = 4;
    const struct {
        std::vector<size_t> frames;       // of each track
        std::vector<size_t> framesOnDisc; // where each track's sound begins
        size_t sectors;
        const char* cue; // the starts of the second and third tracks
    } cases[] = {
        // The first join is 100 frames into a sector, the second 500.
        {{500 * 588 + 100, 400 * 588 + 400, 301 * 588 + 10},
         {0, 500 * 588 + 100, 900 * 588 + 500},
         1202,
         "INDEX 01 00:06:50\n.*INDEX 01 00:12:01\n"},
        {{500 * 588 + 100, 1000, 450 * 588},
         {0, 500 * 588 + 100, 800 * 588},
         1250,
         "INDEX 01 00:06:50\n.*INDEX 01 00:10:50\n"},
    };
    settings.sessionAtOnce = true;
    settings.audioPause = 0;
    settings.verify = true;
    for (const auto& trial : cases) {
        SCOPED_TRACE(trial.sectors);
        tree.Reset();
        trackCount = 0;
        LByteBuffer expected(trial.sectors * kSector);
        LStringList join = {"sox"};
        for (size_t i = 0; i < trial.frames.size(); ++i) {
            const LByteBuffer track = AddTrack(trial.frames[i] * kFrame);
            std::ranges::copy(track, expected.begin() + ptrdiff_t(trial.framesOnDisc[i] * kFrame));
            join.push_back(FormatString("track%d.wav", int(i) + 1));
        }
        drive.InsertBlank("CD-R");
        ASSERT_THAT(Burn(), EndsAs(None));
        const LByteBuffer disc = ReadBytes(drive.PathOf("disc.bin"));
        EXPECT_TRUE(disc == expected);
        EXPECT_THAT(ReadText(drive.PathOf("disc.cue")), ContainsRegex(trial.cue));
        if (trial.framesOnDisc[2] == trial.frames[0] + trial.frames[1]) {
            join.insert(join.end(), {"-t", "s16", "joined.s16"});
            RunTool(join);
            LByteBuffer joined = ReadBytes(TestPath("joined.s16"));
            joined.resize(disc.size());
            EXPECT_TRUE(disc == joined);
        }
    }
}

// The sources that a compilation holds open are burned again for each copy, from wherever the last copy left them.
TEST_F(AudioCd, EachCopyOfTracksWithoutPausesHoldsTheSound)
{
    settings.sessionAtOnce = true;
    settings.audioPause = 0;
    LByteBuffer expected;
    for (const size_t frames : {400 * 588 + 100, 310 * 588}) {
        const std::string name = FormatString("track%d", ++trackCount);
        const LByteBuffer samples = NoiseBytes(frames * 4, trackCount);
        WriteTestFile(name + ".s16", samples);
        RunTool({"sox", "-r", "44100", "-c", "2", name + ".s16", name + ".wav"});
        LAudioCDTrack track{.path = TestPath(name + ".wav")};
        ASSERT_EQ(OpenAudioForBurn(track.source, track.path, task), TaskResult::Done);
        AddAudioCDTrack(tree, trackCount, std::move(track));
        expected.insert(expected.end(), samples.begin(), samples.end());
    }
    for (const int copy : {1, 2}) {
        SCOPED_TRACE(copy);
        drive.InsertBlank("CD-R");
        ASSERT_THAT(Burn(), EndsAs(None));
        const LByteBuffer disc = ReadBytes(drive.PathOf("disc.bin"));
        ASSERT_GE(disc.size(), expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), disc.begin()));
    }
}

TEST_F(AudioCd, CdTextIsReadByLibcdioAndByUs)
{
    AddTrack(4000, "A title that runs over several packs", "Zoë");
    AddTrack(4000, "", "Second");
    settings.sessionAtOnce = true;
    ASSERT_THAT(Burn(), EndsAs(None));
    EXPECT_THAT(CdInfo(), ContainsRegex("Disc:.*TITLE: Night Ferry.*PERFORMER: Various.*GENRE: Folk"
                                        ".*Track  1:.*TITLE: A title that runs over several packs.*PERFORMER: Zoë"
                                        ".*Track  2:.*PERFORMER: Second"));
    DiscInfo info(0);
    ASSERT_EQ(GetDiscTrackInfo(task, info), TaskResult::Done);
    EXPECT_EQ(info.trackCount, 2);
    EXPECT_FALSE(info.hasDataTrack);
    ASSERT_THAT(info.GetCdTextLanguages(), testing::ElementsAre(kCdTextEnglish));
    EXPECT_EQ(info.GetCdTextAlbumTitle(kCdTextEnglish), "Night Ferry");
    EXPECT_EQ(info.GetCdTextTrackPerformer(1, kCdTextEnglish), "Zoë");
    EXPECT_EQ(info.GetCdTextGenre(), "Folk");
}

TEST_F(AudioCd, ADriveThatRefusesCdTextStillWritesTheMusic)
{
    const LByteBuffer track = AddTrack(4000, "Title");
    settings.sessionAtOnce = true;
    drive.Fail(0x5D, 1, {SenseKey::IllegalRequest, 0x26, 0x00}, 1);
    const BurnErrorCode error = Burn();
    ASSERT_THAT(error, EndsAs(None));
    EXPECT_THAT(error.further, testing::ElementsAre(testing::Field(&BurnErrorCodeData::code, CdTextNotWritten)));
    ExpectDiscHolds({track}, 0);
}

TEST_F(AudioCd, AnUnfinalisedDiscTakesMoreTracks)
{
    const LByteBuffer first = AddTrack(310 * kSector);
    settings.finalize = false;
    ASSERT_THAT(Burn(), EndsAs(None));
    MediaSpace space;
    EXPECT_THAT(GetSelectedDriveMediaSpace(task, space), EndsAs(None));
    EXPECT_EQ(space.used, 310u);

    tree.Reset();
    const LByteBuffer second = AddTrack(4000);
    settings.finalize = settings.sessionAtOnce = true;
    ASSERT_THAT(Burn(), EndsAs(None));
    ExpectDiscHolds({first, second}, 150);
    EXPECT_THAT(Burn(), EndsAs(DiscNotEmpty));
}

TEST_F(AudioCd, TracksLongerThanTheDiscAreRefusedBeforeTheirFilesAreRead)
{
    AddTrack(400 * kSector);
    AddTrack(400 * kSector);
    drive.InsertBlank("CD-R", 800);
    settings.finalize = false;
    EXPECT_THAT(Burn(), EndsAs(DiscTooSmall));
    EXPECT_THAT(task.statuses, testing::Not(testing::Contains("Checking the files")));
}

TEST_F(AudioCd, OverburningIsNeverTriedTrackAtOnce)
{
    const std::vector tracks = {AddTrack(400 * kSector), AddTrack(400 * kSector)};
    drive.InsertBlank("CD-R", 800);
    settings.overburn = true;
    settings.finalize = false;
    EXPECT_THAT(Burn(), EndsAs(DiscTooSmall));
    EXPECT_FALSE(drive.WasAskedToRecord());

    settings.finalize = true;
    ASSERT_THAT(Burn(), EndsAs(None));
    ExpectDiscHolds(tracks, 150);
}

// Such a drive refuses GET CONFIGURATION and GET PERFORMANCE, and writes Track-At-Once only.
TEST_F(AudioCd, ADriveWithoutFeaturesWritesTrackAtOnce)
{
    for (const uint8_t opcode : {uint8_t{0x46}, uint8_t{0xAC}})
        drive.Fail(opcode, 1, {SenseKey::IllegalRequest, 0x20, 0x00});
    const std::vector tracks = {AddTrack(310 * kSector), AddTrack(4000)};
    ASSERT_THAT(Burn(), EndsAs(None));
    ExpectDiscHolds(tracks, 150);
    EXPECT_THAT(drive.Commands("SEND CUE SHEET"), testing::IsEmpty());

    drive.InsertBlank("CD-R");
    drive.ClearCommands();
    settings.sessionAtOnce = true;
    const BurnErrorCode error = Burn();
    EXPECT_THAT(error, EndsAs(WriteModeRefused));
    EXPECT_EQ(error.first.message, "Session-At-Once");
    EXPECT_FALSE(drive.WasAskedToRecord());
}

TEST_F(AudioCd, TracksAreConvertedAndNormalised)
{
    RunTool(
        {"sox", "-n", "-r", "22050", "-c", "1", "-b", "16", "quiet.wav", "synth", "6", "sine", "440", "vol", "0.2"});
    AddAudioCDTrack(tree, 1, {.path = TestPath("quiet.wav")});
    kNormalizeLevelSetting.Set(90);
    ASSERT_THAT(Burn(), EndsAs(None));
    const LByteBuffer disc = ReadBytes(drive.PathOf("disc.bin"));
    EXPECT_EQ(disc.size(), 6 * 75 * kSector);
    int peak = 0;
    for (ByteReader in(disc); !in.AtEnd();)
        peak = std::max(peak, std::abs(int16_t(in.U16Le())));
    EXPECT_NEAR(peak, 0.9 * 32767, 3);

    // Sound that reaches full scale at both rails is burned bit for bit at 100 %.
    RunTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
             "aevalsrc=if(lt(mod(n\\,100)\\,50)\\,1\\,-1)|if(lt(mod(n\\,70)\\,35)\\,0.5\\,-1):s=44100:d=6", "-c:a",
             "pcm_s16le", "full.wav"});
    tree.Reset();
    AddAudioCDTrack(tree, 1, {.path = TestPath("full.wav")});
    kNormalizeLevelSetting.Set(100);
    drive.InsertBlank("CD-R");
    ASSERT_THAT(Burn(), EndsAs(None));
    const std::string pcm = RunTool({"ffmpeg", "-v", "error", "-i", "full.wav", "-f", "s16le", "-"});
    const LByteBuffer fullDisc = ReadBytes(drive.PathOf("disc.bin"));
    EXPECT_TRUE(std::string(fullDisc.begin(), fullDisc.end()) == pcm);
}

// Whatever the last step of either way of writing is, its failure fails the burn.
TEST_F(AudioCd, TheLastCommandFailsTheBurnWhenItFails)
{
    AddTrack(300 * kSector);
    AddTrack(310 * kSector);
    for (const bool sessionAtOnce : {false, true}) {
        SCOPED_TRACE(sessionAtOnce ? "SAO" : "TAO");
        settings.sessionAtOnce = sessionAtOnce;
        for (const char* media : {"CD-R", "CD-RW"})
            ExpectItsLastStepsToFailIt([&] { drive.InsertBlank(media); }, [&] { return Burn(); });
    }
}

TEST_F(AudioCd, RefusalsComeBeforeAnythingIsWritten)
{
    EXPECT_THAT(Burn(), EndsAs(NoTracks));
    AddTrack(400 * kSector);
    drive.InsertBlank("DVD-R");
    EXPECT_THAT(Burn(), EndsAs(WrongDisc));
    drive.InsertBlank("CD-R", 399);
    EXPECT_THAT(Burn(), EndsAs(DiscTooSmall));

    drive.InsertBlank("CD-R");
    AddAudioCDTrack(tree, 2, {.path = TestPath("missing.wav")});
    const BurnErrorCode error = Burn();
    EXPECT_THAT(error, EndsAs(SourceUnreadable));
    EXPECT_THAT(error.first.message, HasSubstr("missing.wav"));

    for (int number = 3; number <= 100; ++number)
        AddAudioCDTrack(tree, number, {.path = TestPath("track1.wav")});
    EXPECT_THAT(Burn(), EndsAs(TooManyTracks));
    EXPECT_FALSE(drive.WasAskedToRecord());
}

TEST_F(AudioCd, AWriteErrorOrACancelIsNeverASuccess)
{
    AddTrack(1000 * kSector);
    const ScsiSense writeError{SenseKey::MediumError, 0x0C, 0x00};
    for (const bool atOnce : {false, true}) {
        SCOPED_TRACE(atOnce);
        settings.sessionAtOnce = atOnce;
        drive.InsertBlank("CD-R");
        drive.ClearFaults();
        drive.Fail(SimulatedDrive::kWrite, 30, writeError);
        const BurnErrorCode error = Burn();
        EXPECT_THAT(error, EndsAs(WriteFailed));
        EXPECT_EQ(SenseOf(error), writeError);

        drive.InsertBlank("CD-R");
        drive.ClearFaults();
        drive.Vanish(SimulatedDrive::kWrite, 30);
        EXPECT_THAT(Burn(), EndsAs(DriveGone));
    }
    drive.ClearFaults();
    drive.InsertBlank("CD-R");
    CancelWhenStalled(SimulatedDrive::kWrite, 30);
    EXPECT_THAT(Burn(), EndsAs(Cancelled));
}

// Every sector that was sent is read back with READ CD, in either way of writing: a changed sample in the last read
// fails the burn as much as one in the first, and so does a sector that cannot be read.
TEST_F(AudioCd, AVerifiedBurnComparesEverySampleThatItWrote)
{
    constexpr uint8_t kReadCd = 0xBE;
    AddTrack(320 * kSector + 100);
    AddTrack(4000);
    settings.verify = true;
    for (const bool atOnce : {false, true}) {
        SCOPED_TRACE(atOnce);
        settings.sessionAtOnce = atOnce;
        drive.InsertBlank("CD-R");
        drive.ClearFaults();
        drive.ClearCommands();
        ASSERT_THAT(Burn(), EndsAs(None));
        const int reads = int(drive.Commands("READ CD").size());
        ASSERT_GT(reads, 1);

        for (const int nth : {1, reads}) {
            drive.InsertBlank("CD-R");
            drive.ClearFaults();
            drive.FlipByte(kReadCd, nth);
            const BurnErrorCode error = Burn();
            EXPECT_THAT(error, EndsAs(VerificationFailed));
            EXPECT_THAT(error.first.message, HasSubstr("the disc differs between sectors"));
        }
        drive.InsertBlank("CD-R");
        drive.ClearFaults();
        drive.Fail(kReadCd, 2, {SenseKey::MediumError, 0x11, 0x00});
        EXPECT_THAT(Burn(), EndsAs(VerificationFailed));
    }
    EXPECT_THAT(task.statuses, testing::Contains("Verifying Disc"));

    drive.InsertBlank("CD-R");
    drive.ClearFaults();
    CancelWhenStalled(kReadCd, 1);
    EXPECT_THAT(Burn(), EndsAs(VerificationCancelled));
    EXPECT_FALSE(FileExists(drive.PathOf("disc.unfinished")));
}

TEST_F(AudioCd, ATrackThatChangesWhileItIsBurnedFailsTheBurn)
{
    AddTrack(1000 * kSector);
    CutTheFirstTrackWhileItIsBurned();
    const BurnErrorCode error = Burn();
    EXPECT_TRUE(truncated);
    EXPECT_THAT(error, EndsAs(SourceChanged));
    EXPECT_THAT(error.first.message,
                HasSubstr("track1.wav: Modified while the disc was being written; the disc may be unusable"));
}

// Damage that only the writing can meet, as where a track longer than the burn reads ahead is cut meanwhile, says that
// the disc has been written to.
TEST_F(AudioCd, DamageMetWhileWritingSaysThatTheDiscWasPartlyWritten)
{
    AddTrack(20'000 * kSector);
    CutTheFirstTrackWhileItIsBurned();
    const BurnErrorCode error = Burn();
    EXPECT_TRUE(truncated);
    EXPECT_THAT(error, EndsAs(SourceUnreadable));
    EXPECT_THAT(error.first.message, HasSubstr("track1.wav: The sound is damaged, or ends before the length that the "
                                               "file states; the disc was partly written and may be unusable"));
}

// A FLAC file that `cat` made of a stereo stream and a mono stream at half the rate is one track, either way of
// writing, that holds the first as it is and then the second, converted as sox converts it.
TEST_F(AudioCd, AJoinedFlacFileIsBurnedWholeInBothModes)
{
    RunTool({"sox", "-R", "-n", "-r", "44100", "-c", "2", "-b", "16", "a.wav", "synth", "3", "sine", "440"});
    RunTool({"sox", "-R", "-n", "-r", "22050", "-c", "1", "-b", "16", "b.wav", "synth", "3", "sine", "550"});
    RunTool({"flac", "-s", "a.wav", "b.wav"});
    RunTool({"sh", "-c",
             "cat a.flac b.flac >joined.flac && sox b.wav -r 44100 -c 2 c.wav && sox a.wav c.wav -t s16 "
             "expected.s16"});
    const LByteBuffer expected = ReadBytes(TestPath("expected.s16"));
    AddAudioCDTrack(tree, 1, {{}, TestPath("joined.flac")});
    for (const bool atOnce : {false, true}) {
        SCOPED_TRACE(atOnce);
        drive.InsertBlank("CD-R");
        settings.sessionAtOnce = atOnce;
        ASSERT_THAT(Burn(), EndsAs(None));
        const LByteBuffer disc = ReadBytes(drive.PathOf("disc.bin"));
        ASSERT_EQ(disc.size(), (expected.size() + kSector - 1) / kSector * kSector);
        constexpr size_t kFirstPart = 3 * 44100 * 4;
        EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + kFirstPart, disc.begin()));
        // Two resamplers differ by a step or two of the 16 bits.
        size_t far = 0;
        for (size_t i = kFirstPart; i + 1 < expected.size(); i += 2) {
            const int difference = int16_t(expected[i] | expected[i + 1] << 8) - int16_t(disc[i] | disc[i + 1] << 8);
            far += std::abs(difference) > 64;
        }
        EXPECT_LT(far, 100);
    }
}

// As a file that shrinks during the burn does, a lossless file that is damaged or cut short fails the burn by name,
// whether normalising reads it first or the burn itself. The programs of each format find the same fault.
TEST_F(AudioCd, ADamagedLosslessFileFailsTheBurnByName)
{
    for (const DamagedSoundFile& file : MakeDamagedLosslessFiles()) {
        const std::string& path = file.path;
        SCOPED_TRACE(path);
        const ProgramResult judged = TryTool(file.judge);
        EXPECT_TRUE(judged.exitCode != 0 || judged.errors.find("EOF") != std::string::npos) << judged.errors;
        for (const int level : {0, 100}) {
            SCOPED_TRACE(level);
            kNormalizeLevelSetting.Set(level);
            tree.Reset();
            AddAudioCDTrack(tree, 1, {{}, path});
            drive.InsertBlank("CD-R");
            EXPECT_TRUE(PassesWithinLimits([&] {
                const BurnErrorCode error = Burn();
                return error.Is(SourceUnreadable) &&
                       error.first.message.find(path + ": The sound is damaged") != std::string::npos;
            }));
        }
    }
}

// The checks of every lossless file run in full before the first WRITE, so that damage to the last of several tracks
// fails the burn with the disc untouched, whichever way it is written. Healthy files of every format pass them. The
// first track is longer than the burn reads ahead.
TEST_F(AudioCd, DamageToAnyTrackIsFoundBeforeTheDiscIsWritten)
{
    RunTool({"sox", "-R", "-n", "-r", "44100", "-c", "2", "-b", "16", "long.wav", "synth", "240", "sine", "440", "gain",
             "-20"});
    const std::vector<DamagedSoundFile> files = MakeDamagedLosslessFiles();
    std::vector<std::string> wholes;
    for (const DamagedSoundFile& file : files) {
        if (std::ranges::find(wholes, file.whole) == wholes.end())
            wholes.push_back(file.whole);
    }
    const auto burnTracks = [&](const std::vector<std::string>& paths) {
        tree.Reset();
        int number = 0;
        for (const std::string& path : paths)
            AddAudioCDTrack(tree, ++number, {{}, path});
        drive.InsertBlank("CD-R");
        drive.ClearCommands();
        return Burn();
    };
    EXPECT_THAT(burnTracks(wholes), EndsAs(None));
    EXPECT_THAT(task.statuses, testing::Contains("Checking the files"));

    for (const DamagedSoundFile& file : files) {
        SCOPED_TRACE(file.path);
        settings.sessionAtOnce = file.path.find("cut") == std::string::npos;
        EXPECT_TRUE(PassesWithinLimits([&] {
            const BurnErrorCode error = burnTracks({TestPath("long.wav"), file.whole, file.path});
            return error.Is(SourceUnreadable) &&
                   error.first.message.find(file.path + ": The sound is damaged") != std::string::npos &&
                   drive.Commands("WRITE").empty() && drive.Commands("SEND CUE SHEET").empty();
        }));
    }
}

// A lossy decoder goes on over damage, and a container over what it cannot read; a file whose download stopped half
// way ends before the length that it states. The burn tells, by name, how much sound it cost, as decoding the file
// whole and damaged with ffmpeg shows.
TEST_F(AudioCd, DamageThatALossyDecoderGoesOverIsBurnedAndTold)
{
    RunTool({"sox", "-R", "-n", "-r", "44100", "-c", "2", "-b", "16", "whole.wav", "synth", "10", "pinknoise", "gain",
             "-6"});
    const LStringList cbr = {"-c:a", "libmp3lame", "-b:a", "192k"};
    const LStringList vbr = {"-c:a", "libmp3lame", "-q:a", "4"};
    const struct {
        std::string name;
        LStringList options;
        size_t zeroed; // bytes from the middle on; none cuts the file there
    } cases[] = {
        {"zeroed.mp3", cbr, 20'000},
        {"half zeroed.mp3", cbr, 100'000},
        {"cut.mp3", cbr, 0},
        {"cut vbr.mp3", vbr, 0},
        {"zeroed.aac", {}, 20'000},
        {"cut.m4a", {"-c:a", "aac", "-movflags", "+faststart"}, 0},
        {"zeroed.ogg", {"-c:a", "libvorbis"}, 20'000},
        {"zeroed.opus", {}, 20'000},
        {"zeroed.wma", {}, 20'000},
        {"zeroed.mka", {"-c:a", "aac"}, 20'000},
        {"zeroed.ts",
         {"-f", "lavfi", "-i", "testsrc=s=160x120:r=25", "-shortest", "-c:v", "mpeg4", "-c:a", "aac"},
         20'000},
    };
    const auto seconds = [](const std::string& name) {
        const ProgramResult decoded =
            TryTool({"ffmpeg", "-v", "quiet", "-i", name, "-ac", "2", "-ar", "44100", "-f", "s16le", "-"});
        return double(decoded.output.size()) / (4 * 44100);
    };
    for (const auto& [name, options, zeroed] : cases) {
        SCOPED_TRACE(name);
        LStringList encode = {"ffmpeg", "-v", "error", "-y", "-i", "whole.wav"};
        encode.insert(encode.end(), options.begin(), options.end());
        encode.push_back("whole-" + name);
        RunTool(encode);
        LByteBuffer bytes = ReadBytes(TestPath("whole-" + name));
        if (zeroed == 0)
            bytes.resize(bytes.size() / 2);
        else
            std::fill_n(bytes.begin() + ptrdiff_t(bytes.size() / 2), zeroed, 0);
        const std::string path = WriteTestFile(name, bytes);
        const double lost = seconds("whole-" + name) - seconds(name);
        ASSERT_GT(lost, 0.3);

        tree.Reset();
        AddAudioCDTrack(tree, 1, {{}, path});
        drive.InsertBlank("CD-R");
        DeleteFile(TestPath("told"));
        EXPECT_TRUE(PassesWithinLimits([&] {
            const BurnErrorCode outcome = Burn();
            const std::string told = outcome.further.empty() ? "" : outcome.further[0].message;
            return !WriteTestFile("told", told).empty() && !outcome.Failed() && outcome.further.size() == 1 &&
                   outcome.further[0].code == BurnError::SoundConcealed;
        }));
        const std::string message = ReadText(TestPath("told"));
        const std::string about = path + ": about ";
        EXPECT_THAT(message, HasSubstr(about));
        if (message.find(about) == std::string::npos)
            continue;
        const double told = std::strtod(message.c_str() + message.find(about) + about.size(), nullptr);
        EXPECT_NEAR(told, lost, std::max(0.15, lost / 10));
    }
}

// A hybrid WavPack file keeps the rest of its sound in a correction file beside it. With that, the disc holds every
// sample of the original, and a correction that is damaged fails the burn as a damaged lossless file does; without
// it, the lossy part is burned and the burn says so. A pipe in its place is not waited on: it is no correction file.
TEST_F(AudioCd, AHybridWavPackFileIsBurnedWholeWithItsCorrectionFile)
{
    RunTool({"sox", "-R", "-n", "-r", "44100", "-c", "2", "-b", "16", "whole.wav", "synth", "6", "pinknoise", "sine",
             "mix", "523", "vol", "0.7"});
    RunTool({"sox", "whole.wav", "-t", "s16", "whole.s16"});
    const LByteBuffer original = ReadBytes(TestPath("whole.s16"));
    RunTool({"wavpack", "-q", "-y", "-m", "-b256", "-c", "whole.wav", "-o", "hybrid.wv"});
    const LByteBuffer lossy = ReadBytes(TestPath("hybrid.wv"));
    const LByteBuffer correction = ReadBytes(TestPath("hybrid.wvc"));
    LByteBuffer damaged = correction;
    damaged[damaged.size() / 2] ^= 0x10;
    const struct {
        std::string name;
        std::optional<LByteBuffer> correction;
        BurnError outcome;
        BurnError further;
        bool whole;
        bool pipe = false; // in place of the correction file
    } kCases[] = {
        {"with its correction", correction, None, None, true},
        {"with a damaged correction", damaged, SourceUnreadable, None, false},
        {"alone", std::nullopt, None, LossyPartOnly, false},
        {"beside a pipe", std::nullopt, None, LossyPartOnly, false, true},
    };
    for (const auto& [name, wvc, outcome, further, whole, pipe] : kCases) {
        SCOPED_TRACE(name);
        WriteTestFile(name + "/a.wv", lossy);
        if (wvc)
            WriteTestFile(name + "/a.wvc", *wvc);
        if (pipe) {
            ASSERT_EQ(mkfifo(TestPath(name + "/a.wvc").c_str(), 0600), 0);
        }
        tree.Reset();
        AddAudioCDTrack(tree, 1, {{}, TestPath(name + "/a.wv")});
        drive.InsertBlank("CD-R");
        EXPECT_TRUE(PassesWithinLimits([&] {
            const BurnErrorCode burned = Burn();
            return burned.first.code == outcome && (burned.further.empty() ? None : burned.further[0].code) == further;
        }));
        if (outcome != None)
            continue;
        const LByteBuffer disc = ReadBytes(drive.PathOf("disc.bin"));
        ASSERT_GE(disc.size(), original.size());
        EXPECT_EQ(std::equal(original.begin(), original.end(), disc.begin()), whole);
    }
}

TEST_F(AudioCd, ItsTracksAreReadAsSoundSources)
{
    const std::vector tracks = {NoiseBytes(301 * kSector, 1), NoiseBytes(333 * kSector, 2)};
    // The second track begins with a pause of 50 sectors, which belongs to it and not to the first.
    drive.InsertAudioCd(tracks, {0, 50});
    EXPECT_TRUE(ReadAsPcm(OpenAudioCDTrack(0, 1).source) == tracks[0]);
    const AudioCdTrackSource second = OpenAudioCDTrack(0, 2);
    EXPECT_EQ(second.pauseFrames, 50 * 588);
    EXPECT_TRUE(ReadAsPcm(second.source) == tracks[1]);
    EXPECT_FALSE(OpenAudioCDTrack(0, 3).source.IsUsable());

    const LSoundSource exchanged = OpenAudioCDTrack(0, 1).source;
    drive.InsertAudioCd({tracks[1]});
    ReadAsPcm(exchanged);
    EXPECT_FALSE(exchanged.IsUsable());

    drive.Fail(0xBE, 4, {SenseKey::MediumError, 0x11, 0x00});
    const LSoundSource scratched = OpenAudioCDTrack(0, 1).source;
    ReadAsPcm(scratched);
    EXPECT_FALSE(scratched.IsUsable());
}

// A loss too short to show in tenths is not "about 0.0 seconds".
TEST(ConcealedDamage, IsToldInTenthsOfASecond)
{
    const struct {
        int64_t lostMs;
        const char* told;
    } cases[] = {
        {30, "a.mp3: less than a tenth of a second of its sound was lost"},
        {1200, "a.mp3: about 1.2 seconds of its sound were lost"},
    };
    for (const auto& trial : cases)
        EXPECT_EQ(MakeConcealedDamageEntry("a.mp3", trial.lostMs).message, trial.told);
}

} // namespace
} // namespace tolvane::test
