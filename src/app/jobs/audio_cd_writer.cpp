/*
 * Burns the compilation's tracks as an audio CD and logs where the disc differs from what was
 * asked for. Prepare must come first, because it fills the track tree that Write hands to the burn
 * job. Write may then run again for further copies, each with a new job. What the job notes during
 * the burn is read from it afterwards.
 */
#include "app/app_settings.h"
#include "app/compilation/disc_types.h"
#include "app/jobs/disc_writer.h"
#include "app/jobs/job_steps.h"
#include "burn/device/burner_list.h"
#include "burn/device/cd_format.h"
#include "burn/jobs/audio_cd_job.h"

namespace tolvane {
namespace {

// Between tracks written on their own.
constexpr double kDrivePauseSeconds = double(cd::kPregap) / cd::kSectorsPerSecond;

std::string DescribeFailure(int drive)
{
    const std::vector<Burner>& burners = GetBurnerList().burners;
    // A negative index turns into a huge size_t, so this one comparison catches it too.
    if (size_t(drive) >= burners.size())
        return "Burning failed";
    const Burner& burner = burners[size_t(drive)];
    return FormatString("Burning failed: drive: %s %s %s", EscapeName(burner.vendor), EscapeName(burner.product),
                        EscapeName(burner.name));
}

class AudioCdWriter final : public DiscWriter {
public:
    using DiscWriter::DiscWriter;

    BurnErrorCode Prepare() override
    {
        int number = 0;
        // Tracks are numbered from 1 in the compilation's order. Write depends on this when it
        // turns a track number back into an item.
        for (const TrackItem& item : m_compilation.Tracks()) {
            AddAudioCDTrack(m_tracks, ++number, item.track);
            // Its source folds the channels into two (ITU-R BS.775), which the user should know of.
            if (item.fileChannels > kCdChannels)
                m_messages.Log(FormatString("%s has %d channels, which are mixed down to stereo.",
                                            m_messages.Name(item.name), item.fileChannels));
            SayWhereATrackIsSilenceAlone(item);
        }
        return {};
    }

    // The image path is ignored, since BurnJob lets an audio CD through only with a drive as its
    // target.
    BurnErrorCode Write(const std::string&) override
    {
        AudioCDBurnJob job(m_tracks);
        // A copy of the album's text, because title and artist are moved out of it below.
        AlbumText album = m_compilation.Album();
        job.settings.cdText = album.cdText;
        // An artist without an album title is not passed on.
        if (!album.title.empty())
            job.SetAlbum(std::move(album.title), std::move(album.artist));
        const BurnErrorCode outcome = RunJob(m_messages, "Burn Audio CD", "", BurnAudioCD, job);
        const std::vector<TrackItem>& items = m_compilation.Tracks();
        // This line and the next speak of a disc that was written, so both stay silent after a
        // failed burn.
        if (job.cdTextLeftOut && !outcome.Failed())
            m_messages.Log("CD-TEXT needs Session-At-Once, and the tracks were written Track-At-Once, so the disc has "
                           "no titles or performers.");
        // The drive's pause is 150 / 75 = 2 seconds. A setting of 2 therefore matches what was
        // written and needs no message.
        if (job.drivePauses && job.settings.audioPause != kDrivePauseSeconds && !outcome.Failed())
            m_messages.Log(FormatString("Written Track-At-Once, the tracks are parted by the drive's own pause of %g "
                                        "seconds, not by the pause of %g seconds that was asked for.",
                                        kDrivePauseSeconds, job.settings.audioPause));
        // These are logged whatever the outcome. A number outside the list, 0 included, falls back
        // to "Track N" instead of reading past the items.
        for (const int number : job.nearlySilentTracks)
            LogNearlySilentTrack(m_messages, size_t(number - 1) < items.size() ? items[size_t(number - 1)].name
                                                                               : FormatString("Track %d", number));
        // The failure text is built even after a successful burn, from the drive in the job's
        // settings.
        return Recorded(outcome, DescribeFailure(job.settings.drive));
    }

private:
    // A CD track lasts 4 seconds at least: one that is shorter is completed with silence, as players expect, but a
    // file without any sound becomes a track of silence alone.
    void SayWhereATrackIsSilenceAlone(const TrackItem& item) const
    {
        const LSoundSource& source = item.track.source;
        // -1 stands for a length that is not judged here. The test comes before GetLength, so an
        // unusable source is never asked for its length, and a track with a length override is
        // never reported as empty.
        const int64_t frames = item.track.lengthOverride > 0 || !source.IsUsable() ? -1 : source->GetLength();
        if (frames == 0)
            m_messages.Log(FormatString("%s holds no sound, so it is burned as %d seconds of silence, the shortest "
                                        "track that a CD has.",
                                        m_messages.Name(item.name), kShortestTrackMs / 1000));
    }

    // Filled by Prepare and used by each Write, so it has to last as long as the writer.
    LAbstractFileSystem m_tracks;
};

} // namespace

std::unique_ptr<DiscWriter> MakeAudioCdWriter(DiscJobHost& host)
{
    return std::make_unique<AudioCdWriter>(host);
}

} // namespace tolvane
