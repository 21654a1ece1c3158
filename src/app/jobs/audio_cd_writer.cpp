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
    return FormatString("Burning failed: drive: %s %s %s", burner.vendor, burner.product, burner.name);
}

class AudioCdWriter final : public DiscWriter {
public:
    using DiscWriter::DiscWriter;

    BurnErrorCode Prepare() override
    {
        int number = 0;
        for (const TrackItem& item : m_compilation.Tracks()) {
            ++number;
            if (item.fileChannels <= kCdChannels)
                AddAudioCDTrack(m_tracks, number, item.track);
            else if (BurnErrorCode error = AskAboutChannels(item); error.Failed())
                return error;
        }
        return {};
    }

    BurnErrorCode Write(const std::string&) override
    {
        AudioCDBurnJob job(m_tracks);
        if (std::string title = kAlbumTitleSetting.Get(); !title.empty())
            job.SetAlbum(std::move(title), kAlbumArtistSetting.Get());
        const BurnErrorCode outcome = RunJob(m_messages, "Burn Audio CD", "", BurnAudioCD, job);
        return Recorded(outcome, DescribeFailure(job.settings.drive));
    }

private:
    // No error when the track is to be left out.
    BurnErrorCode AskAboutChannels(const TrackItem& item)
    {
        const Answer answer = m_messages.Ask({
            .text = FormatString("File %s has more than two audio channels.  Do you want to use Ambrite to convert the "
                                 "file to stereo (two channels)?",
                                 item.name),
            .title = "Too Many Channels",
            .buttons = {"Launch Ambrite", "Cancel", "Skip file"},
            .escape = Answer::Second,
            .unattended = Answer::Second,
        });
        if (answer != Answer::First)
            return answer == Answer::Third ? BurnError::None : BurnError::Cancelled;
        m_host.RunSoundEditor(item.path);
        return Refuse("Audio stream has too many channels");
    }

    LAbstractFileSystem m_tracks;
};

} // namespace

std::unique_ptr<DiscWriter> MakeAudioCdWriter(DiscJobHost& host)
{
    return std::make_unique<AudioCdWriter>(host);
}

} // namespace tolvane
