// Reads, through FFmpeg, the sound and video files that we have no reader of our own for.
#pragma once

#include "audio/sources/sound_source.h"
#include "video/input/video_source.h"

#include <string>

namespace tolvane {

class MediaInput;

// False for the files that FFmpeg would accept and then read badly.
bool IsMediaFileSupported(const std::string& path);

// The sources that it makes do not depend on it, nor on each other.
class LMediaFileReader {
public:
    LMediaFileReader();
    ~LMediaFileReader();

    // Once only.
    bool Open(const std::string& path);

    // The best video stream as it is coded: not turned, and in its own pixel aspect.
    LVideoSource CreateFrameSource();

    // Clockwise, in degrees.
    int GetRotation() const { return m_rotation; }

    // `choice` is the id or the position of a sound stream; -1 takes the best.
    LSoundSource CreateSoundSource(int choice = -1);

    // FFmpeg's mask for the sound source that was created last; 0 when the file names none.
    uint64_t GetChannelLayout() const { return m_channelLayout; }

    // In milliseconds; 0 when it is not known.
    int64_t GetAudioDuration(int choice = -1);

private:
    MediaInput* GetUnusedInput();

    std::string m_path; // empty until the file is open
    std::unique_ptr<MediaInput> m_unusedInput;
    int m_rotation = 0;
    uint64_t m_channelLayout = 0;
    bool m_hasSound = false;
};

} // namespace tolvane
