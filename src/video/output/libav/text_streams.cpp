/*
 * Puts subtitle tracks into a container as streams of their own, each event becoming one packet
 * timed in milliseconds. The constructor opens the streams and keeps an entry for each, tying the
 * track's index to the stream's and, for bitmaps, to an encoder. WriteDueTextItems walks those
 * entries and hands the packets to the caller's sink. The mark that an event has gone out lives in
 * the shared track, not in this object. Streams have to exist before the container's header is
 * written, so construction comes first.
 */
#include "video/output/libav/text_streams.h"

#include "base/bytes.h"
#include "base/format.h"
#include "base/text.h"

namespace tolvane {
namespace {

constexpr AVRational kMilliseconds{1, 1000};
constexpr size_t kLongestText = 259;
constexpr size_t kLargestBitmapBytes = 900'000;
constexpr int kLeastTopMargin = 2;

AVCodecID CodecFor(SubtitleKind kind)
{
    return kind == SubtitleKind::StyledText ? AV_CODEC_ID_ASS
           : kind == SubtitleKind::Text     ? AV_CODEC_ID_TEXT
                                            : AV_CODEC_ID_DVD_SUBTITLE;
}

// The program stream multiplexers cannot be asked.
bool CanHold(const AVOutputFormat& format, AVCodecID codec)
{
    // libavformat answers 1 for yes, 0 for no and a negative number when it cannot tell, so only 1
    // counts. The format named dvd takes bitmaps whatever the answer is.
    return avformat_query_codec(&format, codec, FF_COMPLIANCE_NORMAL) == 1 ||
           (codec == AV_CODEC_ID_DVD_SUBTITLE && std::string_view(format.name) == "dvd");
}

CodecContext OpenBitmapEncoder(const AVCodecParameters& video)
{
    CodecContext encoder = CodecContext::Encoder(CodecId::DvdSubtitle);
    if (!encoder)
        return {};
    encoder->time_base = kMilliseconds;
    encoder->width = video.width;
    encoder->height = video.height;
    return encoder.OpenUncounted() ? std::move(encoder) : CodecContext();
}

// Where the unit shows only one of its four colours, two more become half visible.
void SoftenContrast(LByteBuffer& unit)
{
    constexpr uint8_t kCommands[] = {0x03, 0x03, 0x7F, 0x04, 0xF0, 0x00};
    // Only the first match is changed, and in place, so the unit keeps its length and the offsets
    // inside it stay right.
    const auto found = std::search(unit.begin(), unit.end(), std::begin(kCommands), std::end(kCommands));
    if (found != unit.end()) {
        found[4] = 0xF8;
        found[5] = 0x80;
    }
}

LByteBuffer EncodeBitmap(const CodecContext& encoder, const SubtitleEvent& event)
{
    constexpr uint32_t kColors = 4, kShadeStep = 15;
    if (!event.image || !event.image->IsValid())
        return {};
    const LRectangle& margins = event.margins;
    const LRectangle area = LRectangle{margins.left, std::max(margins.top, kLeastTopMargin),
                                       encoder->width - margins.right, encoder->height - margins.bottom}
                                .Intersected(event.image->GetBounds());
    if (area.IsEmpty())
        return {};

    std::array<uint32_t, AVPALETTE_COUNT> palette{};
    for (uint32_t i = 0; i < kColors; ++i)
        palette[i] = kOpaqueBlack + kShadeStep * i;
    AVSubtitleRect rect{};
    rect.type = SUBTITLE_BITMAP;
    rect.x = area.left;
    rect.y = area.top;
    rect.w = area.Width();
    rect.h = area.Height();
    rect.nb_colors = kColors;
    // The rectangle points straight into the image without a copy. The cast is needed because the
    // field is not const; the encoder only reads.
    rect.data[0] = const_cast<uint8_t*>(event.image->Row(area.top)) + area.left;
    rect.linesize[0] = int(event.image->GetStride());
    rect.data[1] = reinterpret_cast<uint8_t*>(palette.data());

    AVSubtitleRect* rects[] = {&rect};
    AVSubtitle subtitle{};
    // Counted from the start of the event, since start_display_time stays 0, as the encoder
    // demands.
    subtitle.end_display_time = uint32_t(event.end - event.start);
    subtitle.num_rects = 1;
    subtitle.rects = rects;
    LByteBuffer unit(kLargestBitmapBytes);
    unit.resize(size_t(std::max(avcodec_encode_subtitle(encoder.Get(), unit.data(), int(unit.size()), &subtitle), 0)));
    SoftenContrast(unit);
    return unit;
}

// A container holds a script's line with a running number in front and without its times. A bare text gets the default
// style.
std::string ToStyledEvent(std::string_view text, size_t number)
{
    constexpr std::string_view kDialogue = "Dialogue:";
    if (!text.starts_with(kDialogue))
        return FormatString("%u,0,Default,,0,0,0,,%s", number, ReplaceAll(text, "\n", "\\N"));
    text = Trim(text.substr(kDialogue.size()));
    // Event 5 with the line Dialogue: 2,0:00:01.00,0:00:03.00,Default,,0,0,0,,Hi becomes
    // 5,2,Default,,0,0,0,,Hi. The layer has to be read before the loop cuts it off.
    const int layer = ParseInt(text);
    for (int field = 0; field < 3; ++field) // layer, start and end
        text = SkipPast(text, ",");
    return FormatString("%u,%d,%s", number, layer, text);
}

LByteBuffer EncodeText(const SubtitleTrack& track, const SubtitleEvent& event)
{
    std::string text(CutUtf8(event.text, kLongestText));
    // The number is the event's place in the track, worked out from its address, so the event must
    // be a reference into track.events and not a copy.
    if (track.kind == SubtitleKind::StyledText)
        text = ToStyledEvent(text, size_t(&event - track.events.data()));
    return {text.begin(), text.end()};
}

} // namespace

LibavTextStreams::LibavTextStreams(AVFormatContext& container, const AVCodecParameters& video, SubtitleTracks& tracks)
    : m_tracks(tracks)
{
    for (size_t track = 0; track < tracks.size(); ++track)
        AddTextStream(container, video, track);
}

void LibavTextStreams::AddTextStream(AVFormatContext& container, const AVCodecParameters& video, size_t trackIndex)
{
    const SubtitleTrack& track = m_tracks[trackIndex];
    const AVCodecID codec = CodecFor(track.kind);
    const bool isBitmap = codec == AV_CODEC_ID_DVD_SUBTITLE;
    CodecContext encoder = isBitmap ? OpenBitmapEncoder(video) : CodecContext();
    if (!CanHold(*container.oformat, codec) || (isBitmap && !encoder))
        return;
    AVStream* stream = avformat_new_stream(&container, nullptr);
    if (!stream)
        return;

    stream->time_base = kMilliseconds;
    // The first stream that is really added becomes the default: track 1, if track 0 was left out.
    stream->disposition = m_entries.empty() ? AV_DISPOSITION_DEFAULT : 0;
    av_dict_set(&stream->metadata, "title", track.Name().c_str(), 0);
    stream->codecpar->codec_type = AVMEDIA_TYPE_SUBTITLE;
    stream->codecpar->codec_id = codec;
    if (isBitmap)
        avcodec_parameters_from_context(stream->codecpar, encoder.Get());
    else
        SetExtraData(*stream->codecpar, AsBytes(track.GetText()));
    m_entries.push_back({trackIndex, stream->index, std::move(encoder)});
}

bool LibavTextStreams::WriteDueTextItems(int64_t timeMs, const PacketSink& write)
{
    for (const SubtitleStreamEntry& entry : m_entries) {
        SubtitleTrack& track = m_tracks[entry.track];
        for (SubtitleEvent& event : track.events) {
            // Relies on events sorted by start: with timeMs 5000, those at 1000 and 5000 go out
            // and one at 5001 ends the walk.
            if (event.start > timeMs)
                break;
            // An event that ends before it starts is passed over unmarked, so a later call still
            // sends it once its end has been set. The mark is made before the write, so an event
            // that the sink refuses is not offered again.
            if (event.end < event.start || std::exchange(event.written, true))
                continue;
            LMediaPacket packet;
            packet.pts = packet.dts = event.start;
            packet.duration = event.end - event.start;
            packet.timeBaseDen = kMilliseconds.den;
            packet.flags = LMediaPacket::kKeyFrame;
            packet.data = entry.bitmapEncoder ? EncodeBitmap(entry.bitmapEncoder, event) : EncodeText(track, event);
            if (!write(packet, entry.stream))
                return false;
        }
    }
    return true;
}

} // namespace tolvane
