// Encodes a video file as a disc's title, with the default settings of its kind:
// video_output dvd|ntsc-dvd|bluray FILE OUTPUT [AVERAGE MAXIMUM], the last two a DVD's bit rates in kbit/s
#include "video/input/open_media.h"
#include "video/output/movie_export.h"

#include <algorithm>

using namespace tolvane;

namespace {

struct Disc {
    std::string_view name;
    ContainerType type;
    bool pal;
};

constexpr Disc kDiscs[] = {
    {"dvd", ContainerType::Vob, true},
    {"ntsc-dvd", ContainerType::Vob, false},
    {"bluray", ContainerType::M2ts, false},
};

} // namespace

int main(int argc, char** argv)
{
    const bool ratesGiven = argc == 6;
    const Disc* disc =
        argc == 4 || ratesGiven ? std::ranges::find(kDiscs, std::string_view(argv[1]), &Disc::name) : std::end(kDiscs);
    if (disc == std::end(kDiscs))
        return 2;
    LVideoOutputSettings settings;
    settings.type = disc->type;
    settings.vob.pal = disc->pal;
    settings.vob.wideScreen = true;
    if (ratesGiven) {
        settings.vob.averageBitRate = std::atoi(argv[4]);
        settings.vob.maxBitRate = std::atoi(argv[5]);
    }

    LSilentTaskContext task;
    const MediaSources sources = OpenMediaFile(task, argv[2]);
    TranscodeParams job;
    job.source = sources.video;
    job.audio = sources.audio;
    job.waitForFrames = job.stopAudioAtVideoEnd = true;
    return ExportMovieWithAudio(task, job, argv[3], settings) && TranscodeVideo(task, job) == TaskResult::Done ? 0 : 1;
}
