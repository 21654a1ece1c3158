/*
 * Turns the sample descriptions of an MP4 or QuickTime track into the codec, the picture or sound
 * format and the decoder configuration in LMp4Track. ParseSampleDescriptions() hands each entry to
 * the visual or the sound parser by track.kind, which must be set before. The parser looks up the
 * entry's type in a table, reads the fixed fields in file order, then lets the child boxes
 * overrule or complete them, so the children have to come last. Failure is not reported to the
 * caller: an entry that fails ends the walk, and what was stored until then stays.
 */
#include "video/input/mp4/mp4_sample_entry.h"

#include "base/bits.h"
#include "codec/mp4_box.h"

#include <bit>

namespace tolvane::mp4 {
namespace {

struct VideoEntry {
    uint32_t type;
    Mp4VideoCodec codec;
};

constexpr VideoEntry kVideoEntries[] = {
    {FourCc("avc1"), Mp4VideoCodec::H264},       {FourCc("jpeg"), Mp4VideoCodec::MotionJpeg},
    {FourCc("mjpa"), Mp4VideoCodec::MotionJpeg}, {FourCc("mjpb"), Mp4VideoCodec::MotionJpeg},
    {FourCc("mp4v"), Mp4VideoCodec::Mpeg4},      {FourCc("hvc1"), Mp4VideoCodec::Hevc},
    {FourCc("hev1"), Mp4VideoCodec::Hevc},       {FourCc("vp09"), Mp4VideoCodec::Vp9},
    {FourCc("av01"), Mp4VideoCodec::Av1},        {FourCc("s263"), Mp4VideoCodec::H263},
    {FourCc("apch"), Mp4VideoCodec::ProRes},     {FourCc("apcn"), Mp4VideoCodec::ProRes},
    {FourCc("apco"), Mp4VideoCodec::ProRes},     {FourCc("apcs"), Mp4VideoCodec::ProRes},
    {FourCc("ap4h"), Mp4VideoCodec::ProRes},     {FourCc("ap4x"), Mp4VideoCodec::ProRes},
};

struct SoundEntry {
    uint32_t type;
    Mp4AudioCodec codec;
    int bitsPerSample = 0; // where the type fixes it; the entry then says 16
    bool isBigEndian = true;
};

// The codec is a first guess for "mp4a", which ApplyObjectType() may change. A width of 0 keeps
// the one that the entry gives.
constexpr SoundEntry kSoundEntries[] = {
    {FourCc(".mp3"), Mp4AudioCodec::Mp3},           {FourCc("mp4a"), Mp4AudioCodec::Aac},
    {FourCc("ac-3"), Mp4AudioCodec::Ac3},           {FourCc("ec-3"), Mp4AudioCodec::Ac3},
    {FourCc("samr"), Mp4AudioCodec::AmrNb},         {FourCc("NONE"), Mp4AudioCodec::Pcm},
    {FourCc("raw "), Mp4AudioCodec::Pcm},           {FourCc("twos"), Mp4AudioCodec::Pcm},
    {FourCc("sowt"), Mp4AudioCodec::Pcm, 0, false}, {FourCc("lpcm"), Mp4AudioCodec::Pcm, 0, false},
    {FourCc("in24"), Mp4AudioCodec::Pcm, 24},       {FourCc("in32"), Mp4AudioCodec::Pcm, 32},
    {FourCc("fl32"), Mp4AudioCodec::Float32, 32},   {FourCc("fl64"), Mp4AudioCodec::Float64, 64},
    {FourCc("ulaw"), Mp4AudioCodec::ULaw, 8},       {FourCc("alaw"), Mp4AudioCodec::ALaw, 8},
};

// Null for a type that is not in the table; otherwise a pointer into the table itself.
template <class Entry, size_t kCount>
const Entry* FindEntry(const Entry (&entries)[kCount], uint32_t type)
{
    const Entry* found = std::find_if(entries, entries + kCount, [&](const Entry& each) { return each.type == type; });
    return found != entries + kCount ? found : nullptr;
}

// ISO/IEC 14496-3, 1.6.2.1. It only fills in what the sample entry left open.
void ReadAudioSpecificConfig(BitReader in, Mp4AudioInfo& audio)
{
    constexpr uint32_t kObjectTypeEscape = 31, kExplicitRate = 15;
    constexpr int kRates[16] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                22050, 16000, 12000, 11025, 8000,  7350};
    // Index 7 stands for 8 channels. Index 0 and those from 8 on give 0, which leaves the count
    // open.
    constexpr int kChannels[16] = {0, 1, 2, 3, 4, 5, 6, 8};

    // The bytes 12 10 (hex) split into 00010, 0100 and 0010: object type 2, rate index 4 for 44100
    // and 2 channels. Type 31 means that six more bits hold the real type, which have to be passed
    // to reach the rate.
    if (in.Bits(5) == kObjectTypeEscape)
        in.Skip(6);
    const uint32_t rateIndex = in.Bits(4);
    const int rate = rateIndex == kExplicitRate ? int(in.Bits(24)) : kRates[rateIndex];
    const int channels = kChannels[in.Bits(4)];
    // Checked after the last field, so a config that is cut short fills in neither value.
    if (in.Ok() && audio.sampleRate == 0)
        audio.sampleRate = rate;
    if (in.Ok() && audio.channels == 0)
        audio.channels = channels;
}

// Overrules the codec that the entry's type gave; other object types leave it. MpegAudio is
// provisional: LMp4Reader looks at the first packet to tell the layers apart.
void ApplyObjectType(uint8_t objectType, LMp4Track& track)
{
    if (objectType == 0x20)
        track.video.codec = Mp4VideoCodec::Mpeg4;
    else if (objectType == 0x61)
        track.video.codec = Mp4VideoCodec::Mpeg2;
    else if (objectType == 0x40)
        track.audio.codec = Mp4AudioCodec::Aac;
    else if (objectType == 0x69 || objectType == 0x6B)
        track.audio.codec = Mp4AudioCodec::MpegAudio;
}

// Seven bits a byte, the highest bit saying that another follows: 81 05 (hex) gives 1 << 7 | 5 =
// 133. Four bytes at most make 28 bits, which cannot overflow.
uint32_t ReadDescriptorLength(ByteReader& in)
{
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) {
        const uint8_t byte = in.U8();
        length = length << 7 | (byte & 0x7F);
        if (!(byte & 0x80))
            break;
    }
    return length;
}

// ISO/IEC 14496-1, 7.2.6. Each of the three descriptors lies inside the one before, behind its fixed fields.
void ParseEsDescriptor(ByteReader in, LMp4Track& track)
{
    constexpr uint8_t kStreamTag = 3, kDecoderConfigTag = 4, kDecoderInfoTag = 5;
    in.Skip(4); // version and flags
    // The lengths of the outer two descriptors are not used to skip anything: the loop steps over
    // their fixed fields and so lands on the tag of the one inside. The first other tag ends it.
    for (;;) {
        const uint8_t tag = in.U8();
        const uint32_t length = ReadDescriptorLength(in);
        if (tag == kStreamTag) {
            in.Skip(3); // id and flags
        } else if (tag == kDecoderConfigTag) {
            ApplyObjectType(in.U8(), track);
            in.Skip(12); // stream type, buffer size and bit rates
        } else if (tag == kDecoderInfoTag) {
            const ByteSpan config = in.Bytes(length);
            track.codecConfig.assign(config.begin(), config.end());
            if (track.kind == Mp4TrackKind::Sound)
                ReadAudioSpecificConfig(BitReader(config), track.audio);
        } else {
            return;
        }
    }
}

void SetPixelAspect(uint32_t width, uint32_t height, Mp4VideoInfo& video)
{
    // No format has pixels this oblong, and squaring them would blow a small picture up to gigabytes.
    constexpr uint32_t kAbsurdRatio = 16;
    // True only below 16 to 1: 31:2 passes as 1 < 2, 32:2 fails as 2 < 2. A zero on either side
    // fails too, so it never becomes a denominator, and the aspect set earlier stays.
    if (std::max(width, height) / kAbsurdRatio < std::min(width, height))
        video.pixelAspect = MakeRational(width, height);
}

void ParseEntryChild(const Box& box, LMp4Track& track)
{
    ByteReader in(box.payload);
    switch (box.type) {
    case FourCc("avcC"):
    case FourCc("hvcC"):
    case FourCc("av1C"):
    case FourCc("vpcC"):
    case FourCc("d263"):
        // An empty box does not wipe out a configuration found earlier.
        if (!box.payload.empty())
            track.codecConfig.assign(box.payload.begin(), box.payload.end());
        break;
    case FourCc("esds"):
    case FourCc("m4ds"):
        ParseEsDescriptor(in, track);
        break;
    case FourCc("pasp"): {
        // Read in a statement of its own, since C++ does not fix the order in which arguments are
        // evaluated.
        const uint32_t horizontalSpacing = in.U32Be();
        SetPixelAspect(horizontalSpacing, in.U32Be(), track.video);
        break;
    }
    case FourCc("fiel"): {
        // QuickTime's field count and order: of two fields, 1 and 14 show the top one first, 6 and 9 the bottom one.
        constexpr uint8_t kTwoFields = 2, kTopFirst = 1, kTopShownFirst = 14, kBottomFirst = 6, kBottomShownFirst = 9;
        const uint8_t count = in.U8(), order = in.U8();
        if (count == kTwoFields && (order == kTopFirst || order == kTopShownFirst))
            track.video.fieldOrder = FieldOrder::TopFirst;
        else if (count == kTwoFields && (order == kBottomFirst || order == kBottomShownFirst))
            track.video.fieldOrder = FieldOrder::BottomFirst;
        break;
    }
    case FourCc("damr"):
        track.audio.channels = 1;
        break;
    case FourCc("enda"):
        // Zero means big-endian. This overrules the table, where "in24" and its like start as
        // big-endian.
        track.audio.isBigEndian = in.U16Be() == 0;
        break;
    default:
        break;
    }
}

// QuickTime puts the children of a sound entry into a "wave" box.
void ParseEntryChildren(ByteReader& in, LMp4Track& track)
{
    // Only one level of "wave" is opened; one inside another is passed over.
    while (const std::optional<Box> box = NextBox(in)) {
        ParseEntryChild(*box, track);
        if (box->type == FourCc("wave"))
            for (ByteReader wave(box->payload); const std::optional<Box> child = NextBox(wave);)
                ParseEntryChild(*child, track);
    }
}

// Unlike a sound entry, one of unknown type is still read, so that the picture's size is known.
// Each entry starts track.video afresh, so the last one read counts.
bool ParseVisualEntry(const Box& entry, LMp4Track& track)
{
    const VideoEntry* known = FindEntry(kVideoEntries, entry.type);
    track.video = {.codec = known ? known->codec : Mp4VideoCodec::Unknown};

    ByteReader in(entry.payload);
    in.Skip(24); // data reference, vendor and qualities
    track.video.width = in.U16Be();
    track.video.height = in.U16Be();
    // 16.16 fixed point: 0x00480000 is 72 pixels an inch.
    const uint32_t horizontalResolution = in.U32Be() >> 16;
    const uint32_t verticalResolution = in.U32Be() >> 16;
    // Swapped on purpose, as more pixels an inch make each one narrower: 72 across and 144 down
    // give pixels of 2:1. A "pasp" box among the children replaces this.
    SetPixelAspect(verticalResolution, horizontalResolution, track.video);
    in.Skip(42); // frame count, compressor name, depth and colour table
    ParseEntryChildren(in, track);
    return in.Ok();
}

// These fields replace the channels, width and rate of the older layout, which the caller has read
// already.
void ReadSoundEntryVersion2(ByteReader& in, uint32_t type, Mp4AudioInfo& audio)
{
    constexpr uint32_t kFloat = 1, kBigEndian = 2, kSigned = 4;
    in.Skip(4); // the size of these fields
    const double rate = std::bit_cast<double>(in.U64Be());
    // Converting a double that does not fit an int is undefined, so the range comes first; NaN
    // fails it as well. The resulting 0 lets an AudioSpecificConfig give the rate.
    audio.sampleRate = rate >= 1 && rate <= INT32_MAX ? int(rate) : 0;
    audio.channels = int(in.U32Be() & 0xFF);
    in.Skip(4);
    audio.bitsPerSample = int(in.U32Be() & 0xFF);
    const uint32_t flags = in.U32Be();
    in.Skip(8); // packet sizes
    // Other types keep the format that their table entry gave.
    if (type == FourCc("lpcm")) {
        audio.isFloat = flags & kFloat;
        audio.isBigEndian = flags & kBigEndian;
        audio.isSigned = flags & kSigned;
    }
}

bool ParseSoundEntry(const Box& entry, LMp4Track& track)
{
    const SoundEntry* known = FindEntry(kSoundEntries, entry.type);
    // Refused before track.audio is touched, so an earlier entry's values survive.
    if (!known)
        return false;
    Mp4AudioInfo& audio = track.audio;
    audio = {.codec = known->codec,
             .isBigEndian = known->isBigEndian,
             .isFloat = known->codec == Mp4AudioCodec::Float32 || known->codec == Mp4AudioCodec::Float64,
             .isSigned = entry.type != FourCc("raw ") && entry.type != FourCc("NONE")};

    ByteReader in(entry.payload);
    in.Skip(8); // data reference
    const uint16_t version = in.U16Be();
    in.Skip(6); // revision and vendor
    audio.channels = in.U16Be() & 0xFF;
    audio.bitsPerSample = in.U16Be();
    in.Skip(4); // compression id and packet size
    // The whole part of a 16.16 number, so at most 65535; higher rates need version 2 or, where
    // this is 0, the decoder's config.
    audio.sampleRate = int(in.U32Be() >> 16);
    if (version == 1)
        in.Skip(16); // packet sizes
    else if (version == 2)
        ReadSoundEntryVersion2(in, entry.type, audio);
    // After the version's fields, so that it wins over both: "in24" says 16 and becomes 24.
    if (known->bitsPerSample != 0)
        audio.bitsPerSample = known->bitsPerSample;
    ParseEntryChildren(in, track);
    return in.Ok();
}

} // namespace

void ParseSampleDescriptions(ByteSpan stsd, LMp4Track& track)
{
    ByteReader in(stsd);
    in.Skip(4); // version and flags
    // A negative count reads nothing, and one that claims too many ends at the first box that is
    // not there.
    for (int32_t count = in.I32Be(); count > 0; --count) {
        const std::optional<Box> entry = NextBox(in);
        if (!entry || !(track.kind == Mp4TrackKind::Video ? ParseVisualEntry : ParseSoundEntry)(*entry, track))
            return;
    }
}

} // namespace tolvane::mp4
