// Sound for tests: made up in memory, read out of sources, and decoded by other programs.
#pragma once

#include "audio/sources/sound_source.h"
#include "base/bytes.h"
#include "base/text.h"

namespace tolvane::test {

using Samples = std::vector<float>;

// The same tone in every channel.
Samples Sine(double hertz, int sampleRate, int64_t frames, int channels = 1, float amplitude = 0.5f);

LSoundSource MemorySource(Samples samples, int sampleRate, int channels, float maxAmplitude = kFloatAmplitude);

Samples ReadFrames(const LSoundSource& source, int64_t first, int64_t frames);
Samples ReadAllFrames(const LSoundSource& source);

std::vector<int16_t> ToInt16(const Samples& samples);

// In decibels, over the samples that both have.
double SignalToNoise(const Samples& expected, const Samples& actual);

// A stereo file of tones and noise at 44100 Hz, unless the options for ffmpeg's output say otherwise.
std::string MakeSoundFile(const std::string& name, double seconds, const LStringList& options = {});

// Writes a size of an ID3 tag, in 7 bits of each of 4 bytes.
void SyncSafe(ByteWriter& out, size_t value);

// Writes the content after a version 2.3 ID3 tag that holds the title "Cover", a JPEG picture of that many bytes,
// which takes no room on the disk, and the artist "Painter".
std::string WriteWithPictureTag(const std::string& name, uint32_t pictureBytes, ByteSpan content = {});

// As ffmpeg decodes it.
Samples DecodeToFloat(const std::string& path);
std::vector<int16_t> DecodeToInt16(const std::string& path);

} // namespace tolvane::test
