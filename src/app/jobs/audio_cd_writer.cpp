#include "app/app_settings.h"
#include "app/jobs/disc_writer.h"
#include "app/jobs/job_steps.h"
#include "burn/device/burner_list.h"
#include "burn/jobs/audio_cd_job.h"

namespace tolvane {
namespace {

std::string DescribeFailure(int drive)
{
    const std::vector<Burner>& burners = GetBurnerList().burners;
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
        for (const TrackItem& item : m_compilation.Tracks()) {
            AddAudioCDTrack(m_tracks, ++number, item.track);
            // Its source folds the channels into two (ITU-R BS.775), which the user should know of.
            if (item.fileChannels > kCdChannels)
                m_messages.Log(FormatString("%s has %d channels, which are mixed down to stereo.",
                                            m_messages.Name(item.name), item.fileChannels));
        }
        return {};
    }

    BurnErrorCode Write(const std::string&) override
    {
        AudioCDBurnJob job(m_tracks);
        AlbumText album = m_compilation.Album();
        job.settings.cdText = album.cdText;
        if (!album.title.empty())
            job.SetAlbum(std::move(album.title), std::move(album.artist));
        const BurnErrorCode outcome = RunJob(m_messages, "Burn Audio CD", "", BurnAudioCD, job);
        return Recorded(outcome, DescribeFailure(job.settings.drive));
    }

private:
    LAbstractFileSystem m_tracks;
};

} // namespace

std::unique_ptr<DiscWriter> MakeAudioCdWriter(DiscJobHost& host)
{
    return std::make_unique<AudioCdWriter>(host);
}

} // namespace tolvane
