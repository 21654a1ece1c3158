/*
 * Makes test clips by running ffmpeg on generated pictures and sound, damages some of them byte by
 * byte, and reads decoded sources back for checks. The clip makers describe their inputs as lavfi
 * sources and pass them to Encode, which runs the command and returns a path. The damaging makers
 * first make a whole clip, load it, then write the changed bytes under the same name. The readers
 * consume a source from its present position, so a second call sees only what the first left.
 */
#include "tests/support/video_clips.h"

#include "image/buffer/convert.h"
#include "tests/support/files.h"
#include "tests/support/tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tolvane::test {
namespace {

// The output name comes last in the command, after the recipe's options, so those apply to the
// output. When piped, ffmpeg's standard output is the clip itself and is written to the file here;
// otherwise ffmpeg writes the file and its printed output is dropped.
std::string Encode(std::string_view name, const ClipRecipe& recipe, const std::string& video, const std::string& sound,
                   bool piped = false)
{
    std::string inputs = "-f lavfi -i " + video;
    if (recipe.withSound)
        inputs += " -f lavfi -i " + sound;
    const std::string written = RunFFmpeg(FormatString("%s %s %s", inputs, recipe.options, piped ? "pipe:1" : name));
    return piped ? WriteTestFile(name, written) : TestPath(name);
}

// The default recipe gives "s=160x120:r=25:d=1", which testsrc2 and color both accept.
std::string PictureOptions(const ClipRecipe& recipe)
{
    return FormatString("s=%s:r=%s:d=%g", recipe.size, recipe.rate, recipe.seconds);
}

} // namespace

std::string RunFFmpeg(std::string_view arguments)
{
    LStringList command = {"ffmpeg", "-v", "error", "-nostdin", "-y"};
    // There is no quoting: a file name or filter with a blank in it would fall apart into several
    // arguments. Empty pieces from doubled blanks are dropped.
    for (const std::string_view argument : Split(arguments, ' '))
        if (!argument.empty())
            command.emplace_back(argument);
    return RunTool(command);
}

std::string MakeClip(std::string_view name, const ClipRecipe& recipe)
{
    return Encode(name, recipe, "testsrc2=" + PictureOptions(recipe),
                  FormatString("sine=f=440:r=48000:d=%g", recipe.seconds));
}

std::string MakePipedClip(std::string_view name, const ClipRecipe& recipe)
{
    return Encode(name, recipe, "testsrc2=" + PictureOptions(recipe),
                  FormatString("sine=f=440:r=48000:d=%g", recipe.seconds), true);
}

std::string MakeClipWithSilences(std::string_view name, const ClipRecipe& recipe)
{
    const double length = recipe.seconds;
    // The volume filter mutes whenever its expression is true, so the "not" leaves the tone in the
    // two stretches: for 2 s, from 0.4 to 0.8 and from 1.2 to 1.6. The single quotes keep ffmpeg
    // from taking the commas inside the expression as the end of the filter.
    return Encode(
        name, recipe, "testsrc2=" + PictureOptions(recipe),
        FormatString("sine=f=440:r=48000:d=%g,volume=volume=0:enable='not(between(t,%g,%g)+between(t,%g,%g))'", length,
                     0.2 * length, 0.4 * length, 0.6 * length, 0.8 * length));
}

std::string MakeCutShortClip(std::string_view name, const ClipRecipe& recipe)
{
    ClipRecipe whole = recipe;
    whole.options += " -movflags +faststart";
    const std::string bytes = ReadText(MakeClip(name, whole));
    return WriteTestFile(name, std::string_view(bytes).substr(0, bytes.size() / 2));
}

std::string MakeUnfinishedDownload(std::string_view name, const ClipRecipe& recipe, size_t keptBytes)
{
    ClipRecipe whole = recipe;
    whole.options += " -movflags +faststart";
    LByteBuffer bytes = ReadBytes(MakeClip(name, whole));
    // With the index in front, the media data is the last box: its payload follows the first "mdat".
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const size_t payload = text.find("mdat") + 4;
    // This expectation reports a clip too small for the test but does not stop it, so the next
    // line limits the offset itself. With the payload at 5,000 and 6,000 bytes kept, zeros start
    // at 11,000.
    EXPECT_LT(payload + keptBytes, bytes.size());
    std::fill(bytes.begin() + std::ptrdiff_t(std::min(payload + keptBytes, bytes.size())), bytes.end(), 0);
    return WriteTestFile(name, bytes);
}

std::string MakeZeroedClip(std::string_view name, const ClipRecipe& recipe, double from, double to)
{
    LByteBuffer bytes = ReadBytes(MakeClip(name, recipe));
    // Fractions run from 0 to 1, and `from` must not exceed `to`. In 1,000 bytes, 0.3 to 0.5
    // clears offsets 300 to 499; a `to` of 1 is the end of the file.
    const auto at = [&](double fraction) { return bytes.begin() + std::ptrdiff_t(double(bytes.size()) * fraction); };
    std::fill(at(from), at(to), 0);
    return WriteTestFile(name, bytes);
}

std::string MakeClipWithSoundLostFrom(std::string_view name, const ClipRecipe& recipe, double second)
{
    const std::string path = MakeClip(name, recipe);
    LByteBuffer bytes = ReadBytes(path);
    // ffprobe prints time, size and position in its own order, whatever order the entries are
    // asked in. A line "4.01,341,90000" with `second` at 4 clears 341 bytes from offset 90,000.
    // This needs a container that stores each packet in one piece at its position, as MP4 does.
    const std::string packets = RunTool({"ffprobe", "-v", "error", "-select_streams", "a", "-show_entries",
                                         "packet=pts_time,size,pos", "-of", "csv=p=0", path});
    for (const std::string_view line : SplitLines(packets)) {
        const std::vector<std::string_view> fields = Split(line, ',');
        if (fields.size() < 3 || std::strtod(std::string(fields[0]).c_str(), nullptr) < second)
            continue;
        const auto start = bytes.begin() + ParseInt(fields[2]);
        std::fill(start, start + ParseInt(fields[1]), 0);
    }
    return WriteTestFile(name, bytes);
}

std::vector<DamagedDownload> MakeDamagedDownloads(double seconds)
{
    // At 25 frames a second, "-g 25" puts key frames at most a second apart, which bounds how long
    // pictures stay lost after damage.
    const ClipRecipe recipe{.seconds = seconds, .options = "-c:v libx264 -g 25 -c:a aac"};
    // Tests pick the first five by index, so new entries belong at the end. Each needs a name of
    // its own, or it would overwrite an earlier file.
    return {
        {MakeUnfinishedDownload("cut.mp4", recipe, 6000), true},
        {MakeClipWithSoundLostFrom("sound.mp4", recipe, seconds / 2), true},
        {MakeZeroedClip("middle.mp4", recipe, 0.3, 0.5), false},
        {MakeZeroedClip("middle.mov", recipe, 0.3, 0.5), false},
        {MakeZeroedClip("middle.mkv", recipe, 0.3, 0.5), false},
        {MakeZeroedClip("rest.ts", {.seconds = seconds, .options = "-c:v mpeg2video -c:a mp2"}, 0.4, 1), true},
        {MakeZeroedClip("middle.avi", {.seconds = seconds, .options = "-c:v mpeg4 -g 25 -c:a libmp3lame"}, 0.3, 0.5),
         false}};
}

std::string MakeFlashAndBeepClip(std::string_view name, double flashSecond, const ClipRecipe& recipe,
                                 double flashSeconds)
{
    const auto during = [&](double seconds) {
        // Both ends of "between" are inclusive, and the small lead catches a frame whose time is
        // rounded to just below the flash. A flash at 1 s for 0.01 s gives 0.9999 to 1.01, which
        // at 25 frames a second holds only the frame at 1.00.
        return FormatString("between(t,%g,%g)", flashSecond - 0.0001, flashSecond + seconds);
    };
    return Encode(
        name, recipe,
        FormatString("color=black:%s,drawbox=c=white:t=fill:enable='%s'", PictureOptions(recipe), during(flashSeconds)),
        FormatString("aevalsrc='0.8*sin(2*PI*1000*t)*%s':s=48000:d=%g", during(0.2), recipe.seconds));
}

std::string MakeTone(std::string_view name, double seconds, int hertz)
{
    // Writing an empty file first creates the folder, which ffmpeg would not do; "-y" then lets it
    // overwrite that file. The command goes to RunTool as a list, so a path with blanks stays
    // whole.
    const std::string path = WriteTestFile(name, "");
    RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", FormatString("sine=%d:d=%g", hertz, seconds), "-ac",
             "2", path});
    return path;
}

testing::AssertionResult KeepsItsSilences(const std::vector<float>& samples, int rate, int channels, double seconds)
{
    const auto frames = int64_t(samples.size()) / channels;
    if (std::abs(double(frames) / rate - seconds) > 0.1)
        return testing::AssertionFailure() << "the sound lasts " << double(frames) / rate << " s";
    constexpr double kWindow = 0.02, kMargin = 0.08;
    // Steps through windows of 20 ms and skips those whose middle lies within 80 ms of an edge. In
    // a clip of 2 s, the window from 0.46 to 0.48 is skipped, being 0.07 s from the edge at 0.4,
    // and the next one is checked.
    for (double at = 0; at + kWindow <= seconds; at += kWindow) {
        const double share = (at + kWindow / 2) / seconds;
        const double edges[] = {0.2, 0.4, 0.6, 0.8};
        if (std::ranges::any_of(edges, [&](double edge) { return std::abs(share - edge) * seconds < kMargin; }))
            continue;
        // Whole frames are counted before multiplying by the channels, so a window starts at a
        // frame's first channel: 20 ms of stereo at 48 kHz are 960 frames, or 1,920 samples.
        const auto first = size_t(at * rate) * size_t(channels), count = size_t(kWindow * rate) * size_t(channels);
        double energy = 0;
        for (size_t i = first; i < first + count; ++i)
            energy += double(samples[i]) * samples[i];
        // Of all channels together: an upmix puts the tone in the centre alone.
        const double rms = std::sqrt(energy * channels / double(count));
        // A sine of amplitude 0.125 has an rms of about 0.088 in one channel, well over the 0.03
        // asked of the tone. Silence may reach 0.01, which leaves room for coding noise.
        const bool tone = (share > 0.2 && share < 0.4) || (share > 0.6 && share < 0.8);
        // The tone is ffmpeg's sine, at an eighth of full scale.
        if (tone ? rms < 0.03 : rms > 0.01)
            return testing::AssertionFailure() << "at " << at << " s the level is " << rms;
    }
    return testing::AssertionSuccess();
}

std::vector<int64_t> ReadFrameTimes(const LVideoSource& video)
{
    LSilentTaskContext task;
    std::vector<int64_t> times;
    // A failed read ends the loop just as the end does; callers that care ask the source for its
    // error afterwards.
    for (LVideoFrame frame; video.GetFrame(task, frame);)
        times.push_back(frame.GetTime());
    return times;
}

std::vector<float> ReadSoundToEnd(const LSoundSource& sound)
{
    std::vector<float> samples;
    // The length is asked anew in each round, so a source that corrects its length while being
    // read is followed. The loop relies on Read moving the position on.
    for (int64_t frames; (frames = sound->GetLength() - sound->GetPosition()) > 0;) {
        const size_t start = samples.size();
        samples.resize(start + frames * sound->GetChannels());
        sound->Read(&samples[start], frames);
    }
    return samples;
}

int64_t FindFlash(const LVideoSource& video)
{
    LSilentTaskContext task;
    // The centre pixel is enough, since the flash fills the whole picture; green tells white from
    // black.
    for (LVideoFrame frame; video.GetFrame(task, frame);)
        if (GreenOf(ColorAt(frame, frame.GetImage().GetWidth() / 2, frame.GetImage().GetHeight() / 2)) > 128)
            return frame.GetTime();
    return -1;
}

int64_t FindBeep(const LSoundSource& sound)
{
    const int64_t start = sound->GetPosition();
    const std::vector<float> samples = ReadSoundToEnd(sound);
    const auto loud = std::find_if(samples.begin(), samples.end(), [](float each) { return std::abs(each) > 0.3f; });
    if (loud == samples.end())
        return -1;
    // The sample index is divided by the channels to give a frame, and the multiplication comes
    // before the last division to keep milliseconds. At 48 kHz stereo from position 0, sample
    // 96,007 is frame 48,003, hence 1,000 ms.
    return (start + (loud - samples.begin()) / sound->GetChannels()) * 1000 / sound->GetSampleRate();
}

Argb ColorAt(const LVideoFrame& frame, int x, int y)
{
    // Converts the whole image for a single pixel, so it is costly to call for many.
    return ConvertImageTo(frame.GetImage(), ImagePixelFormat::Bgra).GetPixel(x, y);
}

LByteBuffer RawPixels(const LImageBuffer& image)
{
    ByteWriter out;
    for (int index = 0; index < image.GetFormat().GetPlaneCount(); ++index) {
        const ConstImagePlane plane = image.GetPlane(index);
        // Each plane has its own number of rows: a 160x120 picture in yuv420p gives 19,200 bytes
        // of luma and twice 4,800 of chroma.
        for (int y = 0; y < plane.rows; ++y)
            out.Bytes(plane.RowSpan(y));
    }
    return out.Take();
}

} // namespace tolvane::test
