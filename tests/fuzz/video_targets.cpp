#include "codec/container_ends.h"
#include "codec/iso_media_edits.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/fuzz/sampling.h"
#include "video/input/avi_probe.h"
#include "video/input/codec_config.h"
#include "video/input/decoders/prores_decoder.h"
#include "video/input/mp4/mp4_reader.h"
#include "video/input/open_media.h"
#include "video/input/swf_parser.h"

namespace tolvane::fuzz {
namespace {

// The tables of fragments and of edit lists are walked as plain ones are.
void Demultiplex(LMp4Reader reader)
{
    LMediaPacket packet;
    for (int count = 0; count < 50 && reader.ReadPacket(packet); ++count)
        reader.GetNextKeyFrameTime();
    reader.GetFrameRate();
    reader.GetRotation();
    reader.GetShownTimes();
    reader.SeekVideo(reader.GetDuration() / 2);
    reader.ReadPacket(packet);
    reader.SeekAudio(reader.GetAudioLength() / 3);
    reader.ReadPacket(packet);
}

void ReadMp4(const std::string& path)
{
    Demultiplex(LMp4Reader(path, {Mp4TrackKind::Video}));
    Demultiplex(LMp4Reader(path, {Mp4TrackKind::Sound}));
    HasEditsPastItsSamples(path);
    GetFirstPictureDelayUs(path);
    GetSetAsideEditStartsUs(path);
    Sample(OpenMp4VideoSource(path));
    Sample(OpenMp4AudioTrack(path));
}

void DecodeProRes(ByteSpan input)
{
    LProResDecoder decoder;
    LVideoFrame frame;
    decoder.SendPacket({.pts = 0, .data = {input.begin(), input.end()}});
    decoder.ReceiveFrame(frame);
}

void ConvertBitStream(ByteSpan input)
{
    const LMediaPacket packet{.flags = LMediaPacket::kKeyFrame, .data = {input.begin(), input.end()}};
    LMediaPacket converted;
    for (const CodecId codec : {CodecId::H264, CodecId::Hevc}) {
        if (const std::optional<AnnexBConfig> config = ConvertExtradataToAnnexB(codec, input))
            ConvertPacketToAnnexB(packet, *config, converted);
    }
    ByteWriter out;
    AnnexBToLengthPrefixed(input, out);
}

void ReadSwf(ByteSpan input)
{
    if (const std::optional<SwfMovie> movie = ParseSwf(input))
        movie->GetDurationUs();
}

// The walks over the end of a file that judge whether it was cut short, each over any bytes: the readers ask the one of
// their container, but a file may be anything that its extension says.
void WalkToTheEnd(const std::string& path)
{
    LBufferedFileReader file(path);
    AreBoxesUnfinished(file);
    IsMatroskaUnfinished(file);
    IsStreamedAvi(file);
    AreRiffChunksUnfinished(file);
    AreRiffChunksUnfinished(file, int64_t(file.Size() / 2));
    StartOfZerosAtTheEnd(file, 0);
}

void ProbeAvi(const std::string& path)
{
    ReadAviHeader(path);
    IsOpenDmlAvi(path);
}

} // namespace

Targets VideoTargets()
{
    return {
        {"avi", FileTarget(".avi", ProbeAvi)},
        {"codec-config", ConvertBitStream},
        {"container-ends", FileTarget(".mp4", WalkToTheEnd)},
        {"mp4", FileTarget(".mov", ReadMp4)},
        {"prores", DecodeProRes},
        {"swf", ReadSwf},
    };
}

} // namespace tolvane::fuzz
