#include "tests/support/damaged_sound.h"

#include "base/bytes.h"
#include "tests/support/files.h"
#include "tests/support/tools.h"

namespace tolvane::test {
namespace {

enum class Harm {
    ChangedByte,
    Noise,
    Cut,
    CutByAWholeNumberOfFrames, // 100,000 bytes, which leaves no part of a frame for a decoder to find
    Splice,
    ChangedDigest,
    ChangedMark,
    ChangedApeRate,
    FirstBlockGone
};

// Where a FLAC file that starts with its STREAMINFO keeps the MD5 of its samples: after the marker, the block's
// header and 18 bytes of the block.
constexpr size_t kFlacDigestOffset = 26;
// Where an APE file states its sample rate: after its descriptor, in its header.
constexpr size_t kApeRateOffset = 72;

// The blocks of a WavPack file, each with its header, and whatever follows them, such as a tag.
std::vector<LByteBuffer> SplitWavPackBlocks(const LByteBuffer& file)
{
    std::vector<LByteBuffer> blocks;
    size_t at = 0;
    while (file.size() - at >= 8 && AsText(ByteSpan(file).subspan(at, 4)) == "wvpk") {
        ByteReader size(ByteSpan(file).subspan(at + 4, 4));
        const size_t end = std::min(file.size(), at + 8 + size.U32Le());
        blocks.emplace_back(file.begin() + ptrdiff_t(at), file.begin() + ptrdiff_t(end));
        at = end;
    }
    blocks.emplace_back(file.begin() + ptrdiff_t(at), file.end());
    return blocks;
}

// Each block is sound, as its own checks say, but the eleventh is that of another file.
LByteBuffer SpliceWavPack(const LByteBuffer& file, const LByteBuffer& other)
{
    std::vector<LByteBuffer> blocks = SplitWavPackBlocks(file);
    blocks[10] = SplitWavPackBlocks(other)[10];
    LByteBuffer spliced;
    for (const LByteBuffer& block : blocks)
        spliced.insert(spliced.end(), block.begin(), block.end());
    return spliced;
}

// At `at`, a share of the file's size.
LByteBuffer Damage(LByteBuffer bytes, Harm harm, double at)
{
    const auto offset = size_t(double(bytes.size()) * at);
    switch (harm) {
    case Harm::ChangedByte:
        bytes[offset] ^= 0x10;
        break;
    case Harm::Noise:
        std::ranges::copy(NoiseBytes(10'000, 5), bytes.begin() + ptrdiff_t(offset));
        break;
    case Harm::Cut:
        bytes.resize(offset);
        break;
    case Harm::CutByAWholeNumberOfFrames:
        bytes.resize(bytes.size() - 100'000);
        break;
    case Harm::Splice:
        return SpliceWavPack(bytes, ReadBytes(TestPath("other.wv")));
    case Harm::ChangedDigest: // every frame is whole, but they are not the samples that the file was made of
        bytes[kFlacDigestOffset] ^= 0x10;
        break;
    case Harm::ChangedMark: // of the format, in the first bytes
        bytes[3] ^= 0x01;
        break;
    case Harm::ChangedApeRate: // to 48000 Hz
        bytes[kApeRateOffset] = 0x80;
        bytes[kApeRateOffset + 1] = 0xBB;
        break;
    case Harm::FirstBlockGone: // of WavPack: the blocks after it are whole
        bytes.erase(bytes.begin(), bytes.begin() + ptrdiff_t(SplitWavPackBlocks(bytes)[0].size()));
        break;
    }
    return bytes;
}

LStringList Shell(const std::string& script, const std::string& path)
{
    return {"sh", "-c", "f() { " + script + "; }; f \"$0\"", path};
}

LStringList FlacJudge(const std::string& path)
{
    return {"flac", "-st", path};
}

LStringList SoxJudge(const std::string& path)
{
    return {"sox", path, "-n"};
}

LStringList WavPackJudge(const std::string& path)
{
    return {"wvunpack", "-qvm", path};
}

LStringList ApeJudge(const std::string& path)
{
    return Shell(R"sh(jmac v "$1" 2>&1 | (! grep -q Exception))sh", path);
}

// The frame checks of FLAC, in whatever container: flac tests the stream that ffmpeg copies out.
LStringList FlacStreamJudge(const std::string& path)
{
    return Shell(R"sh(ffmpeg -v quiet -i "$1" -c copy -f flac - | flac -st -o /dev/null -)sh", path);
}

// The pages of Ogg: ogginfo finds one that fails its CRC, bytes that are no page, and a stream cut before its end.
LStringList OggJudge(const std::string& path)
{
    return Shell(R"sh(! ogginfo "$1" 2>&1 | grep -Eq "EOS not set|Hole in data|Corrupt")sh", path);
}

// sox tells of a file that ends before what its header states, where it reads the format itself.
LStringList SoxWarningJudge(const std::string& path)
{
    return Shell(R"sh(test -z "$(sox "$1" -n 2>&1)")sh", path);
}

// Fails when sox decodes fewer samples than the header states, as soxi reads it.
LStringList ShorterThanSoxStatesJudge(const std::string& path)
{
    return Shell(R"sh(test $(($(sox "$1" -t s16 - | wc -c) / 4)) -eq "$(soxi -s "$1")")sh", path);
}

// The header of an AVR file counts its frames at byte 26; these are of two channels of 16 bits, after 128 bytes.
LStringList AvrJudge(const std::string& path)
{
    return Shell(
        R"sh(test "$(od -An -tu4 --endian=big -j26 -N4 "$1" | tr -d ' ')" -eq $((($(stat -c%s "$1") - 128) / 4)))sh",
        path);
}

// Decoders that check only where they are asked to, and print what they find.
LStringList CheckingDecoderJudge(const std::string& path)
{
    return Shell(R"sh(test -z "$(ffmpeg -v error -err_detect crccheck -i "$1" -f null - 2>&1)")sh", path);
}

// Fails when ffmpeg decodes less than ffprobe says that the file holds.
LStringList ShorterThanStatedJudge(const std::string& path)
{
    return Shell(R"sh(test "$(ffprobe -v error -show_entries stream=duration -of csv=p=0 "$1")" = )sh"
                 R"sh("$(ffmpeg -v quiet -i "$1" -f s16le - | wc -c | awk '{ printf "%.6f", $1 / 176400 }')")sh",
                 path);
}

} // namespace

std::vector<DamagedSoundFile> MakeDamagedLosslessFiles()
{
    for (const auto& [name, noise] : {std::pair{"whole.wav", "pinknoise"}, std::pair{"other.wav", "brownnoise"}})
        RunTool({"sox", "-R", "-n", "-r", "44100", "-c", "2", "-b", "16", name, "synth", "6", noise, "gain", "-6"});
    const LStringList encodings[] = {
        {"flac", "-s", "whole.wav", "-o", "whole.flac"},
        {"flac", "-s", "--ogg", "whole.wav", "-o", "whole.oga"},
        {"sox", "whole.wav", "whole.aiff"},
        {"wavpack", "-q", "-y", "whole.wav", "-o", "whole.wv"},
        {"wavpack", "-q", "-y", "-m", "whole.wav", "-o", "signed.wv"}, // with the MD5 of its samples
        {"wavpack", "-q", "-y", "-m", "other.wav", "-o", "other.wv"},
        {"ffmpeg", "-v", "error", "-i", "whole.wav", "-c:a", "flac", "whole.mka"},
        {"ffmpeg", "-v", "error", "-i", "whole.wav", "-c:a", "pcm_s16le", "whole-pcm.mka"},
        {"ffmpeg", "-v", "error", "-i", "whole.wav", "-c:a", "alac", "whole-alac.mka"},
        {"ffmpeg", "-v", "error", "-i", "whole.wav", "whole.tta"},
        {"ffmpeg", "-v", "error", "-i", "whole.wav", "-c:a", "alac", "-movflags", "+faststart", "whole.m4a"},
        {"ffmpeg", "-v", "error", "-i", "whole.wav", "-c:a", "alac", "indexed-last.m4a"}, // its index after the sound
        {"sh", "-c", "jmac c2 whole.wav whole.ape >/dev/null"},
        // Streamed, so that they state no total of their samples.
        {"sh", "-c",
         "sox whole.wav -t raw - | flac -s --force-raw-format --endian=little --sign=signed --channels=2 --bps=16 "
         "--sample-rate=44100 - >piped.flac"},
        {"ffmpeg", "-v", "error", "-i", "whole.wav", "-c:a", "flac", "whole-ffmpeg.ogg"},
        // Their headers state the sizes of the sound that follows.
        {"ffmpeg", "-v", "error", "-i", "whole.wav", "whole.caf"},
        {"ffmpeg", "-v", "error", "-i", "whole.wav", "-c:a", "alac", "whole-alac.caf"},
        {"sox", "whole.wav", "whole.voc"},
        // A block for each packet, more than our reader takes.
        {"ffmpeg", "-v", "error", "-i", "whole.wav", "-ac", "1", "-c:a", "pcm_u8", "whole-blocks.voc"},
        {"sox", "whole.wav", "whole.8svx"},
        {"sox", "whole.wav", "whole.avr"},
    };
    for (const LStringList& encoding : encodings)
        RunTool(encoding);

    const struct {
        const char* whole;
        const char* damaged;
        Harm harm;
        LStringList (*judge)(const std::string&);
        double at = 0.5;
    } cases[] = {
        {"whole.flac", "cut.flac", Harm::Cut, FlacJudge},
        {"whole.flac", "noisy.flac", Harm::Noise, FlacJudge},
        {"whole.flac", "unlike.flac", Harm::ChangedDigest, FlacJudge},
        {"whole.flac", "cut-in-metadata.flac", Harm::Cut, FlacJudge, 0.001},
        {"whole.flac", "unmarked.flac", Harm::ChangedByte, FlacJudge, 0},
        {"whole.wav", "cut.wav", Harm::Cut, SoxJudge},
        {"whole.wav", "cut-in-header.wav", Harm::Cut, SoxJudge, 0.00004},
        {"whole.aiff", "cut.aiff", Harm::Cut, ShorterThanStatedJudge},
        {"whole.aiff", "cut-in-header.aiff", Harm::Cut, ShorterThanStatedJudge, 0.00004},
        {"whole.wv", "cut.wv", Harm::Cut, WavPackJudge},
        {"whole.wv", "noisy.wv", Harm::Noise, WavPackJudge},
        // Where the byte falls decides which of WavPack's checks finds it: that of the block, or that of its samples.
        {"whole.wv", "changed-1.wv", Harm::ChangedByte, WavPackJudge, 0.1},
        {"whole.wv", "changed-3.wv", Harm::ChangedByte, WavPackJudge, 0.3},
        {"whole.wv", "changed-5.wv", Harm::ChangedByte, WavPackJudge, 0.5},
        {"whole.wv", "changed-7.wv", Harm::ChangedByte, WavPackJudge, 0.7},
        {"whole.wv", "changed-9.wv", Harm::ChangedByte, WavPackJudge, 0.9},
        {"signed.wv", "spliced.wv", Harm::Splice, WavPackJudge},
        {"whole.oga", "cut.oga", Harm::Cut, FlacJudge},
        {"whole.mka", "changed.mka", Harm::ChangedByte, FlacStreamJudge},
        {"whole.mka", "cut.mka", Harm::Cut, FlacStreamJudge},
        {"whole.tta", "changed.tta", Harm::ChangedByte, CheckingDecoderJudge},
        {"whole.tta", "cut.tta", Harm::Cut, ShorterThanStatedJudge},
        {"whole.ape", "changed.ape", Harm::ChangedByte, ApeJudge},
        {"whole.ape", "cut.ape", Harm::Cut, ShorterThanStatedJudge},
        // Cut inside the last frame or page, and a few frames after the start.
        {"whole.oga", "cut-end.oga", Harm::Cut, FlacJudge, 0.998},
        {"whole.oga", "changed-end.oga", Harm::ChangedByte, FlacJudge, 0.998},
        {"whole.oga", "cut-start.oga", Harm::Cut, ShorterThanStatedJudge, 0.05},
        {"whole.mka", "cut-end.mka", Harm::Cut, FlacStreamJudge, 0.998},
        {"whole.mka", "cut-start.mka", Harm::Cut, ShorterThanStatedJudge, 0.05},
        {"whole-pcm.mka", "cut-end-pcm.mka", Harm::Cut, CheckingDecoderJudge, 0.9999},
        {"whole-alac.mka", "cut-end-alac.mka", Harm::Cut, CheckingDecoderJudge, 0.9999},
        {"whole.tta", "cut-start.tta", Harm::Cut, ShorterThanStatedJudge, 0.05},
        {"whole.ape", "cut-start.ape", Harm::Cut, ShorterThanStatedJudge, 0.05},
        {"whole.ape", "rate.ape", Harm::ChangedApeRate, ApeJudge},
        {"whole.wv", "headless.wv", Harm::FirstBlockGone, ShorterThanStatedJudge},
        {"whole.flac", "unmarked.flac", Harm::ChangedMark, FlacJudge},
        {"whole.m4a", "cut.m4a", Harm::Cut, ShorterThanStatedJudge},
        {"indexed-last.m4a", "cut-before-index.m4a", Harm::Cut, ShorterThanStatedJudge},
        // Their last frame or page changed or cut.
        {"piped.flac", "changed-end-piped.flac", Harm::ChangedByte, FlacJudge, 0.9998},
        {"piped.flac", "cut-end-piped.flac", Harm::Cut, FlacJudge, 0.99999},
        {"whole-ffmpeg.ogg", "changed-end-ffmpeg.ogg", Harm::ChangedByte, OggJudge, 0.9998},
        {"whole-ffmpeg.ogg", "cut-end-ffmpeg.ogg", Harm::Cut, OggJudge, 0.99999},
        {"whole-ffmpeg.ogg", "cut-5000-ffmpeg.ogg", Harm::Cut, OggJudge, 0.99},
        // Short of what their headers state.
        {"whole.caf", "cut.caf", Harm::CutByAWholeNumberOfFrames, SoxJudge},
        {"whole-alac.caf", "cut-alac.caf", Harm::CutByAWholeNumberOfFrames, SoxJudge},
        {"whole.voc", "cut.voc", Harm::CutByAWholeNumberOfFrames, SoxWarningJudge},
        {"whole-blocks.voc", "cut-blocks.voc", Harm::CutByAWholeNumberOfFrames, SoxWarningJudge},
        {"whole.8svx", "cut.8svx", Harm::CutByAWholeNumberOfFrames, ShorterThanSoxStatesJudge},
        {"whole.avr", "cut.avr", Harm::CutByAWholeNumberOfFrames, AvrJudge},
    };
    std::vector<DamagedSoundFile> files;
    for (const auto& row : cases) {
        const std::string path = WriteTestFile(row.damaged, Damage(ReadBytes(TestPath(row.whole)), row.harm, row.at));
        files.push_back({path, TestPath(row.whole), row.judge(path)});
    }
    return files;
}

} // namespace tolvane::test
