// audio_convert INPUT OUTPUT: opens a sound file as a track is opened, and writes it as WAV or MP3.
#include "audio/effects/sound_tasks.h"
#include "audio/open_audio.h"
#include "audio/writers/mp3_writer.h"
#include "audio/writers/wav_writer.h"
#include "base/path.h"

using namespace tolvane;

int main(int argumentCount, char** arguments)
{
    LSilentTaskContext task;
    LSoundSource source;
    if (argumentCount != 3 || OpenAudioForBurn(source, arguments[1], task) != TaskResult::Done)
        return EXIT_FAILURE;

    const std::string output = arguments[2];
    const LSoundWriter writer = HasExtension(output, ".mp3")
                                    ? CreateMp3FileWriter(output, {}, kCdSampleRate, kCdChannels)
                                    : CreateWavFileWriter(output, kCdSampleRate, kCdChannels);
    return WriteSoundToSink(task, "", source, writer) == TaskResult::Done ? EXIT_SUCCESS : EXIT_FAILURE;
}
