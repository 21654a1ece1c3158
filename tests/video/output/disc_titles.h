// Encoding a title as the disc authors do, and asking ffmpeg about the result.
#pragma once

#include "tests/support/files.h"
#include "tests/support/recording_task.h"
#include "tests/support/tools.h"
#include "tests/support/video_clips.h"
#include "video/input/open_media.h"
#include "video/output/movie_export.h"

#include <gmock/gmock.h>

namespace tolvane::test {

// Turns a clip into a title on disc and reads the outcome back as text. Sources from OpenClip go
// through one of the EncodeTitle overloads, and the path that comes out is what the probing
// helpers hand to ffprobe or ffmpeg. Those helpers keep no state: each call runs the tool again on
// the finished file and parses what it prints.
inline LVideoOutputSettings DvdSettings(bool pal = true, bool wideScreen = false)
{
    LVideoOutputSettings settings(ContainerType::Vob);
    settings.vob.pal = pal;
    settings.vob.wideScreen = wideScreen;
    return settings;
}

inline MediaSources OpenClip(const std::string& path, ReaderOrder order = ReaderOrder::FFmpegFirst)
{
    LSilentTaskContext task;
    return OpenMediaFile(task, path, order);
}

// ExportMovieWithAudio completes the job before TranscodeVideo runs it; when it returns false,
// nothing is transcoded and the result is Failed.
inline TaskResult EncodeTitle(LTaskContext& task, const MediaSources& sources, const std::string& path,
                              const LVideoOutputSettings& settings, const ExportOptions& options = {})
{
    TranscodeParams job;
    job.source = sources.video;
    job.audio = sources.audio;
    job.waitForFrames = job.stopAudioAtVideoEnd = true;
    return ExportMovieWithAudio(task, job, path, settings, options) ? TranscodeVideo(task, job) : TaskResult::Failed;
}

// Must succeed. Returns the path.
inline std::string EncodeTitle(const MediaSources& sources, std::string_view name, const LVideoOutputSettings& settings,
                               const ExportOptions& options = {})
{
    // The checks on this task don't stop the caller, so the path comes back even after a failed
    // encode.
    RecordingTask task;
    EXPECT_EQ(EncodeTitle(task, sources, TestPath(name), settings, options), TaskResult::Done);
    EXPECT_EQ(task.progress, 1);
    return TestPath(name);
}

// A line of values for each stream, packet or frame, in ffprobe's order of the fields.
inline LStringList Probe(const std::string& path, const std::string& streams, const std::string& entries)
{
    // Without -count_frames, ffprobe would not decode the stream and nb_read_frames would have no
    // value.
    const std::string printed = RunTool({"ffprobe", "-v", "quiet", "-count_frames", "-select_streams", streams,
                                         "-show_entries", entries, "-of", "csv=p=0", path});
    LStringList lines;
    for (std::string_view line : SplitLines(printed)) {
        // Trailing commas go, so "1,0,," becomes "1,0". For a line of commas alone the search
        // gives npos, and npos + 1 wraps to 0, which leaves it empty and dropped.
        if (line = line.substr(0, line.find_last_not_of(',') + 1); !line.empty())
            lines.emplace_back(line);
    }
    return lines;
}

inline std::string DecodingErrors(const std::string& path)
{
    // The shell gets the path as $0, so spaces in it need no escaping. The echo keeps a failure
    // that printed nothing from looking like no errors.
    return TryTool({"sh", "-c", "ffmpeg -nostdin -v error -i \"$0\" -f null - 2>&1 || echo failed", path}).output;
}

inline void ExpectCleanDecoding(const std::string& path)
{
    // A warning is printed ahead of "decoded", so it breaks the comparison even when ffmpeg exits
    // with success.
    const ProgramResult result =
        TryTool({"sh", "-c", "ffmpeg -nostdin -v warning -xerror -i \"$0\" -f null - 2>&1 && echo decoded", path});
    EXPECT_EQ(result.output, "decoded\n");
}

// When the picture first turns white and when the sound first starts, in milliseconds on the file's own clock, as
// ffmpeg sees them. Empty when either is missing.
inline std::optional<std::pair<double, double>> FindFlashAndBeep(const std::string& path)
{
    const std::string printed = TryTool({"sh", "-c",
                                         "ffmpeg -nostdin -copyts -i \"$0\" -vf blackdetect=d=0.05:pix_th=0.5 "
                                         "-af silencedetect=n=-30dB:d=0.05 -f null - 2>&1",
                                         path})
                                    .output;
    // Takes the first match only; strtod stops at the end of the number, so "black_end:1.2
    // black_duration:1.2" gives 1200.
    const auto after = [&](std::string_view key) -> std::optional<double> {
        const size_t at = printed.find(key);
        if (at == std::string::npos)
            return std::nullopt;
        return std::strtod(printed.c_str() + at + key.size(), nullptr) * 1000;
    };
    const std::optional<double> flash = after("black_end:"), beep = after("silence_end: ");
    if (!flash || !beep)
        return std::nullopt;
    return std::pair{*flash, *beep};
}

} // namespace tolvane::test
