// audio_check FILE...: opens each sound file as a track is opened, and runs the checks that the files carry of their
// sound, side by side, as an audio CD does before it is written. Fails when a file cannot be opened or is damaged.
#include "audio/effects/sound_tasks.h"
#include "audio/open_audio.h"

#include <vector>

using namespace tolvane;

int main(int argumentCount, char** arguments)
{
    LSilentTaskContext task;
    std::vector<LSoundSource> sources;
    for (int index = 1; index < argumentCount; ++index) {
        LSoundSource source;
        if (OpenAudioForBurn(source, arguments[index], task) != TaskResult::Done)
            return EXIT_FAILURE;
        sources.push_back(source);
    }
    size_t failed = 0;
    return CheckSoundFiles(task, sources, failed) == TaskResult::Done ? EXIT_SUCCESS : EXIT_FAILURE;
}
