// Video files for tests, made by the ffmpeg command in the test's scratch folder, and ways to look into sources.
#pragma once

#include "audio/sources/sound_source.h"
#include "base/text.h"
#include "video/input/video_source.h"

#include <gtest/gtest.h>

namespace tolvane::test {

// Runs ffmpeg quietly in the scratch folder and returns what it printed. The arguments are split at blanks.
std::string RunFFmpeg(std::string_view arguments);

struct ClipRecipe {
    double seconds = 1;
    std::string size = "160x120";
    std::string rate = "25";
    bool withSound = true;
    std::string options = "-c:v libx264 -preset veryfast"; // of the output; its name chooses the container
};

// These return the path. A moving test pattern, with a tone at 48 kHz.
std::string MakeClip(std::string_view name, const ClipRecipe& recipe = {});
// The same, streamed to a pipe by a writer that cannot go back to its headers. The options name the container (-f).
std::string MakePipedClip(std::string_view name, const ClipRecipe& recipe);
// The same with the tone only from 0.2 to 0.4 and from 0.6 to 0.8 of its length: digital silence at its start, in its
// middle and at its end. The options may set the rate and the channels of the sound (-ar, -ac).
std::string MakeClipWithSilences(std::string_view name, const ClipRecipe& recipe);
// Whether interleaved samples keep the tone and the silences of such a clip where they were, away from their edges,
// where a codec's blocks and its delay blur them.
testing::AssertionResult KeepsItsSilences(const std::vector<float>& samples, int rate, int channels, double seconds);
// A clip with its index in front, of which only the first half is left, as of a download that broke off.
std::string MakeCutShortClip(std::string_view name, const ClipRecipe& recipe);
// The same, but as a download client leaves it: its stated size, with zeros after the first `keptBytes` of the media
// data.
std::string MakeUnfinishedDownload(std::string_view name, const ClipRecipe& recipe, size_t keptBytes);
// A clip whose bytes from one fraction of its size to another are zeros.
std::string MakeZeroedClip(std::string_view name, const ClipRecipe& recipe, double from, double to);

// Zeros in place of the sound from a time on, and nothing else.
std::string MakeClipWithSoundLostFrom(std::string_view name, const ClipRecipe& recipe, double second);

// Damaged as downloads are, H.264 and AAC: an MP4 with its index in front that broke off after 6,000 bytes of its
// media data, an MP4 whose sound is lost from half way on, an MP4, a MOV and a Matroska file with zeros from 30 % to
// 50 % of their size; a transport stream of MPEG-2 pictures and sound with zeros from 40 % to its end, and an AVI of
// MPEG-4 pictures and MP3 sound with zeros from 30 % to 50 %.
struct DamagedDownload {
    std::string path;
    bool cutShort; // in its pictures or its sound; else damaged in the middle
};
std::vector<DamagedDownload> MakeDamagedDownloads(double seconds);
// Black and silent, except for a white flash and a beep that start together. The beep lasts 0.2 s, and so does the
// flash unless it is shorter (0.01 s is one frame).
std::string MakeFlashAndBeepClip(std::string_view name, double flashSecond, const ClipRecipe& recipe = {},
                                 double flashSeconds = 0.2);

// A stereo tone at 44.1 kHz, in the format that the name's extension stands for. Its folder is made when missing.
std::string MakeTone(std::string_view name, double seconds = 5, int hertz = 440);

// All of these read the source on from where it is.
std::vector<int64_t> ReadFrameTimes(const LVideoSource& video);
std::vector<float> ReadSoundToEnd(const LSoundSource& sound);
// In milliseconds; -1 when there is none.
int64_t FindFlash(const LVideoSource& video);
int64_t FindBeep(const LSoundSource& sound);

// The colour of a pixel of a frame in any format.
Argb ColorAt(const LVideoFrame& frame, int x, int y);

// The planes one after the other, without padding, as ffmpeg writes raw video.
LByteBuffer RawPixels(const LImageBuffer& image);

} // namespace tolvane::test
