#include "audio/readers/mp3_info_frame.h"
#include "audio/tags/id3_reader.h"
#include "tests/audio/sounds.h"
#include "tests/support/files.h"
#include "tests/support/tools.h"

#include <gmock/gmock.h>

namespace tolvane {
namespace {

using namespace test;

// Whatever MPEG version, channels, protection and encoder made it, the first frame states the length of the sound
// that ffmpeg decodes from the file; a file without the frame states none.
TEST(Mp3InfoFrame, StatesTheLengthOfTheSoundThatFFmpegDecodes)
{
    const std::string wav = MakeSoundFile("in.wav", 3.3);
    const auto ffmpeg = [&](const std::string& name, LStringList options) {
        LStringList command = {"ffmpeg", "-v", "error", "-i", wav};
        command.insert(command.end(), options.begin(), options.end());
        command.push_back(TestPath(name));
        return command;
    };
    const struct {
        std::string name;
        LStringList command;
        int sampleRate; // 0 where no length is stated
    } kFiles[] = {
        {"cbr.mp3", ffmpeg("cbr.mp3", {"-b:a", "128k"}), 44100},
        {"vbr mono.mp3", ffmpeg("vbr mono.mp3", {"-ar", "48000", "-ac", "1", "-q:a", "4"}), 48000},
        {"mpeg 2.mp3", ffmpeg("mpeg 2.mp3", {"-ar", "22050"}), 22050},
        {"mpeg 2.5 mono.mp3", ffmpeg("mpeg 2.5 mono.mp3", {"-ar", "8000", "-ac", "1"}), 8000},
        {"lame.mp3", {"lame", "--quiet", "-V", "2", wav, TestPath("lame.mp3")}, 44100},
        {"lame crc.mp3", {"lame", "--quiet", "-p", "-b", "96", "-m", "m", wav, TestPath("lame crc.mp3")}, 44100},
        {"bare.mp3", ffmpeg("bare.mp3", {"-write_xing", "0"}), 0},
    };
    constexpr uint64_t kFirstFrameBytes = 1441; // at most, at 320 kbit/s and 32 kHz
    for (const auto& [name, command, sampleRate] : kFiles) {
        SCOPED_TRACE(name);
        RunTool(command);
        LBufferedFileReader file(TestPath(name));
        const std::optional<Mp3StatedLength> stated =
            ReadMp3StatedLength(file.ReadBytesAt(SkipId3v2Tags(file), kFirstFrameBytes));
        ASSERT_EQ(stated.has_value(), sampleRate > 0);
        if (!stated)
            continue;
        const std::string pcm = RunTool({"ffmpeg", "-v", "error", "-i", name, "-ac", "1", "-f", "s16le", "-"});
        EXPECT_EQ(stated->frames, std::ssize(pcm) / 2);
        EXPECT_EQ(stated->sampleRate, sampleRate);
    }
}

} // namespace
} // namespace tolvane
