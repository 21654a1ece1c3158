// Encodes a video file as a disc's title, with the default settings: video_output dvd|bluray FILE OUTPUT
#include "video/input/open_media.h"
#include "video/output/movie_export.h"

using namespace tolvane;

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    LVideoOutputSettings settings;
    settings.type = std::string_view(argv[1]) == "dvd" ? ContainerType::Vob : ContainerType::M2ts;
    settings.vob.pal = settings.vob.wideScreen = true;

    LSilentTaskContext task;
    const MediaSources sources = OpenMediaFile(task, argv[2]);
    TranscodeParams job;
    job.source = sources.video;
    job.audio = sources.audio;
    job.waitForFrames = job.stopAudioAtVideoEnd = true;
    return ExportMovieWithAudio(task, job, argv[3], settings) && TranscodeVideo(task, job) == TaskResult::Done ? 0 : 1;
}
