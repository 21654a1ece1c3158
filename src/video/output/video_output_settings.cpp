/*
 * Moves the output settings of a video between a record and a section of the settings, through
 * lists of Key objects that each tie a name to a field. AllKeys joins the lists that suit a
 * container, and loading, saving and resetting run over the result, so a field added to a list
 * takes part in all three. The defaults are the texts of a fresh record. Load needs the type and
 * the section to be set first, and brings DVD and Blu-ray rates into range at its end. With an
 * empty section, all three do nothing.
 */
#include "video/output/video_output_settings.h"

#include "base/settings.h"

#include <algorithm>

namespace tolvane {
namespace {

using enum ContainerType;

// The codecs are the defaults that DefaultTexts fills in, and the suffix completes the names of
// the two codec entries.
struct GenericContainer {
    ContainerType type;
    const char* keySuffix;
    CodecId videoCodec;
    CodecId audioCodec;
};

// A row here gives a container the shared VIDEO_ and AUDIO_ entries of GenericKeys and makes
// IsFFmpegMuxedContainer true for it.
constexpr GenericContainer kGenericContainers[] = {
    {Mp4, "MP4", CodecId::H264, CodecId::Aac},
    {Mov, "MOV", CodecId::H264, CodecId::Aac},
    {Flv, "FLV", CodecId::H264, CodecId::Aac},
    {Swf, "SWF", CodecId::Flv1, CodecId::Mp3},
    {RealMedia, "RM", CodecId::RealVideo2, CodecId::Ac3},
    {Matroska, "MKV", CodecId::H264, CodecId::Aac},
    {Ogg, "OGG", CodecId::Theora, CodecId::Vorbis},
    {WebM, "WEBM", CodecId::Vp8, CodecId::Vorbis},
    {M4v, "M4V", CodecId::H264, CodecId::Aac},
};

// By container type.
constexpr std::string_view kExtensions[] = {
    ".avi", ".wmv",  ".mpg", ".3gp", ".mp4", ".mov",  ".flv", ".avi",  ".avi",  ".swf", ".rm",   ".gif",
    ".dv",  ".m2ts", ".avi", ".mkv", ".ogv", ".webm", ".m4v", ".divx", ".xvid", ".amv", ".apng",
};

constexpr const char* kKeyFrameIntervalKey = "VIDEO_KEYFRAME_INTERVAL";

const GenericContainer* FindGenericContainer(ContainerType type)
{
    const auto* found = std::ranges::find(kGenericContainers, type, &GenericContainer::type);
    return found == std::end(kGenericContainers) ? nullptr : found;
}

// Negated is for an entry that means the opposite of its field.
enum class Stored { AsItIs, Negated };

// Ties a name in the settings to a field of a record.
struct Key {
    // Takes integers and enumerations. A bool or a std::string matches this template as well, but
    // the overloads below win because they are not templates. A double must be given with its
    // decimals, or it would land here and lose its fraction.
    template <typename Integer>
    Key(std::string keyName, Integer& field)
        : name(std::move(keyName)), get([&field] { return IntToString(int64_t(field)); }),
          set([&field](std::string_view text) {
              // A field wider than int goes through ParseNumber, and the cast turns the number
              // back into the field's own type, enumerations included.
              field = Integer(sizeof field > sizeof(int) ? ParseNumber(text) : ParseInt(text));
          })
    {}

    // Any text but "0" reads as true, even an empty one. With Negated both directions flip: a
    // field that is true is written as "0", and "0" read back gives true again.
    Key(std::string keyName, bool& field, Stored stored = Stored::AsItIs)
        : name(std::move(keyName)), get([&field, stored] { return field == (stored == Stored::AsItIs) ? "1" : "0"; }),
          set([&field, stored](std::string_view text) { field = (text != "0") == (stored == Stored::AsItIs); })
    {}

    // The decimals shape only the written text. A text that is no number becomes 0, not the
    // default.
    Key(std::string keyName, double& field, int decimals)
        : name(std::move(keyName)), get([&field, decimals] { return FormatDouble(field, decimals); }),
          set([&field](std::string_view text) { field = StringToDouble(text).value_or(0); })
    {}

    Key(std::string keyName, std::string& field)
        : name(std::move(keyName)), get([&field] { return field; }),
          set([&field](std::string_view text) { field = text; })
    {}

    std::string name;
    // Both functions hold a reference to the field, so a Key and its copies may be used only while
    // the record they were made from lives. They must also undo each other, since defaults are
    // made with get and put back with set.
    std::function<std::string()> get;
    std::function<void(std::string_view)> set;
};

using Keys = std::vector<Key>;

// These entries come first in AllKeys for each container, whatever its type.
Keys EditKeys(VideoEditSettings& edit)
{
    return {
        {"EditOutput_Resize", edit.resize},
        {"EditOutput_ChangeFramerate", edit.changeFrameRate},
        {"EditOutput_ForceFixedFramerate", edit.forceFixedFrameRate},
        {"EditOutput_ResizeType", edit.resizeType},
        {"EditOutput_Width", edit.width},
        {"EditOutput_Height", edit.height},
        {"EditOutput_ResizeKeepRatio", edit.keepRatio},
        {"EditOutput_Framerate", edit.frameRate, 6},
    };
}

// Empty for a container that is not in the table. The codec names carry the container's suffix, so
// Matroska uses VIDEO_CODEC_MKV and WebM VIDEO_CODEC_WEBM, and two containers that share a section
// keep their codecs apart while the other entries are common to them.
Keys GenericKeys(LVideoOutputSettings& s)
{
    const GenericContainer* container = FindGenericContainer(s.type);
    if (!container)
        return {};
    Keys keys = {
        {"VIDEO_USE_QUALITY_SCALE", s.video.useQuality},
        {"VIDEO_QUALITY_SCALE", s.video.quality},
        {"VIDEO_BITRATE", s.video.bitRate},
        {"VIDEO_VFRMIN", s.video.minFrameRate, 16},
        {"VIDEO_MAX_BITRATE", s.video.maxBitRate},
        {kKeyFrameIntervalKey, s.video.keyFrameInterval},
        {"VIDEO_USE_KEYFRAME_INTERVAL", s.video.useKeyFrameInterval},
        {"AUDIO_USE_QUALITY_SCALE", s.audio.useQuality},
        {"AUDIO_QUALITY_SCALE", s.audio.quality},
        {"AUDIO_BITRATE", s.audio.bitRate},
        {"AUDIO_KEEP_CHANNEL", s.keepChannels},
        {"AUDIO_CHANNEL_NUM", s.channels},
        {std::string("VIDEO_CODEC_") + container->keySuffix, s.videoCodec},
        {std::string("AUDIO_CODEC_") + container->keySuffix, s.audioCodec},
    };
    if (s.type == Mp4)
        keys.emplace_back("VIDEO_LOSSLESS_TYPE_MP4", s.video.losslessType);
    return keys;
}

// The MPEG-4 and H.264 values have entries of their own and are all listed whichever codec is
// chosen, so a change of codec does not lose the figures of the other.
Keys AviKeys(AviOutputSettings& avi)
{
    return {
        {"AVI_Type", avi.type},
        {"AVI_FFMPEG_Type", avi.codec},
        {"AVI_FFMPEG_CustomBitrate", avi.mpeg4.useQuality, Stored::Negated},
        {"AVI_FFMPEG_Quality", avi.mpeg4.quality},
        {"AVI_FFMPEG_AverageBitrate", avi.mpeg4.bitRate},
        {"AVI_FFMPEG_LosslessType", avi.mpeg4.losslessType},
        {"AVI_FFMPEG_AudioBitrate", avi.audioBitRate},
        {"AVI_FFMPEG_Samplerate", avi.sampleRate},
        {"AVI_FFMPEG_Channels", avi.channels},
        {"AVI_FFMPEG_USE_QUALITYSCALE_H264", avi.h264.useQuality},
        {"AVI_FFMPEG_QualityH264", avi.h264.quality},
        {"AVI_FFMPEG_BITRATE_H264", avi.h264.bitRate},
        {"AVI_FFMPEG_LosslessType_H264", avi.h264.losslessType},
        {"AVI_FFMPEG_USE_KEYFRAME_INTERVAL", avi.h264.useKeyFrameInterval},
        {"AVI_FFMPEG_KEYFRAME_INTERVAL", avi.h264.keyFrameInterval},
    };
}

Keys WindowsMediaKeys(WindowsMediaOutputSettings& media)
{
    return {
        {"WindowsMedia_Format", media.format},
        {"WindowsMedia_AverageBitrate", media.averageBitRate},
        {"WindowsMedia_MaximumBitrate", media.maxBitRate},
        {"WindowsMedia_AudioBitrate", media.audioBitRate},
        {"WindowsMedia_LiveSource", media.liveSource},
    };
}

Keys MpegKeys(MpegOutputSettings& mpeg)
{
    return {
        {"MPG_VideoCodec", mpeg.videoCodec},     {"MPG_AverageBitrate", mpeg.averageBitRate},
        {"MPG_MaximumBitrate", mpeg.maxBitRate}, {"MPG_AudioBitrate", mpeg.audioBitRate},
        {"MPG_Samplerate", mpeg.sampleRate},
    };
}

Keys ThreeGpKeys(ThreeGpOutputSettings& threeGp)
{
    return {
        {"3GP_VideoCodec", threeGp.videoCodec},
        {"3GP_CustomBitrate", threeGp.customBitRate},
        {"3GP_USE_QUALITY_MPEG4", threeGp.mpeg4UseQuality},
        {"3GP_MPEG4Quality", threeGp.mpeg4Quality},
        {"3GP_BITRATE_MPEG4", threeGp.mpeg4BitRate},
        {"3GP_AverageBitrate", threeGp.averageBitRate},
        {"3GP_MaximumBitrate", threeGp.maxBitRate},
        {"3GP_Width", threeGp.width},
        {"3GP_Height", threeGp.height},
        {"3GP_SoundCodec", threeGp.soundCodec},
        {"3GP_AudioBitrate", threeGp.audioBitRate},
    };
}

// The rates and the quality arrive here as they were stored; Load passes them to
// KeepDvdValuesInRange afterwards.
Keys VobKeys(VobOutputSettings& vob)
{
    return {
        {"VOB_VideoCodec", vob.videoCodec},
        {"VOB_AverageBitrate", vob.averageBitRate},
        {"VOB_MaximumBitrate", vob.maxBitRate},
        {"VOB_AudioBitrate", vob.audioBitRate},
        {"VOB_Channels", vob.channels},
        {"VOB_PAL", vob.pal},
        {"VOB_TwoPass", vob.twoPass},
        {"VOB_Quality", vob.quality},
        {"VOB_WideScreen", vob.wideScreen},
        {"VOB_VOBNumber", vob.number},
        {"VOB_VOBMask", vob.mask},
        {"VOB_Interlaced", vob.interlaced},
        {"VOB_Menu", vob.menu},
    };
}

// Load lowers the bit rate of this rate control afterwards, in KeepBluRayRateInRange.
Keys M2tsKeys(M2tsOutputSettings& m2ts)
{
    return {
        {"M2TS_BDAV", m2ts.bdav},
        {"M2TS_USE_QUALITY", m2ts.rateControl.useQuality},
        {"M2TS_CRF", m2ts.rateControl.quality},
        {"M2TS_BITRATE", m2ts.rateControl.bitRate},
        {"M2TS_WideScreen", m2ts.wideScreen},
        {"M2TS_VideoCodec", m2ts.videoCodec},
        {"M2TS_AudioCodec", m2ts.audioCodec},
        {"M2TS_Path", m2ts.path},
        {"M2TS_FrameRate", m2ts.frameRate},
        {"M2TS_PTSOffset", m2ts.ptsOffsetMs},
        {"M2TS_LosslessType", m2ts.rateControl.losslessType},
        {"M2TS_USE_KEYFRAME_INTERVAL", m2ts.rateControl.useKeyFrameInterval},
        {"M2TS_KEYFRAME_INTERVAL", m2ts.rateControl.keyFrameInterval},
    };
}

// The type is passed apart from the record's own, which lets SaveAs write the block of another
// container out of the same record.
Keys BlockKeys(LVideoOutputSettings& s, ContainerType type)
{
    switch (type) {
    case Avi:
        return AviKeys(s.avi);
    case WindowsMedia:
        return WindowsMediaKeys(s.windowsMedia);
    case Mpeg:
        return MpegKeys(s.mpeg);
    case ThreeGp:
        return ThreeGpKeys(s.threeGp);
    case Mp4:
        // These come on top of the entries that GenericKeys gives for the same type, as do those
        // of M4v.
        return {{"MP4_PSPMuxer", s.mp4.pspMuxer}, {"MP4_iPodMuxer", s.mp4.iPodMuxer}};
    case Vob:
        return VobKeys(s.vob);
    case Dpg:
        return {{"DPG_AverageBitrate", s.dpg.averageBitRate}, {"DPG_MaximumBitrate", s.dpg.maxBitRate}};
    case Dv:
        return {{"DV_PAL", s.dv.pal}, {"DV_WideScreen", s.dv.wideScreen}};
    case M2ts:
        return M2tsKeys(s.m2ts);
    case Hls:
        return {{"HLS_VideoCodec", s.hls.videoCodec},
                {"HLS_AudioCodec", s.hls.audioCodec},
                {"HLS_Samplerate", s.hls.sampleRate}};
    case M4v:
        return {{"M4V_PSPMuxer", s.m4v.pspMuxer}, {"M4V_iPodMuxer", s.m4v.iPodMuxer}};
    case Divx:
        return {{"DIVX_Profile", s.divx.profile}, {"DIVX_AudioBitrate", s.divx.audioBitRate}};
    case Xvid:
        return {{"XVID_Profile", s.xvid.profile}, {"XVID_AudioBitrate", s.xvid.audioBitRate}};
    case Amv:
        return {{"AMV_WIDTH", s.amv.width}, {"AMV_HEIGHT", s.amv.height}, {"AMV_FRAMERATE", s.amv.frameRate}};
    // Containers such as Mov or Matroska have no block and get by with the edit and generic
    // entries.
    default:
        return {};
    }
}

// The generic entries follow the record's own type, and only the block follows blockType. A
// Matroska record with the block type Mp4 thus yields VIDEO_CODEC_MKV beside MP4_PSPMuxer.
Keys AllKeys(LVideoOutputSettings& settings, ContainerType blockType)
{
    Keys keys = EditKeys(settings.edit);
    // The elements of a braced list are const, so the keys are copied rather than moved; the
    // copies still refer to the same fields.
    for (const Keys& more : {GenericKeys(settings), BlockKeys(settings, blockType)})
        keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

// The record is taken by value because a Key needs fields that it can change, while SaveAs is
// const. The copy outlives the keys made from it here.
LStringMap ToTexts(LVideoOutputSettings settings, ContainerType blockType)
{
    LStringMap texts;
    for (const Key& key : AllKeys(settings, blockType))
        texts[key.name] = key.get();
    return texts;
}

LStringMap DefaultTexts(ContainerType type)
{
    LVideoOutputSettings defaults;
    // GenericKeys goes by the type in the record, so it has to be set before the texts are made.
    defaults.type = type;
    if (const GenericContainer* container = FindGenericContainer(type)) {
        // The codecs depend on the container and so come from the table: for Swf, the default
        // audio codec is Mp3.
        defaults.videoCodec = container->videoCodec;
        defaults.audioCodec = container->audioCodec;
    }
    return ToTexts(defaults, type);
}

// A value edited by hand beyond what a DVD can carry gives way to the default, so that neither the encoder nor the
// figures worked out from it go astray. A video rate that the stream would carry but a player would not read is lowered
// to the most that it reads. Returns the highest rate that was lowered, or 0.
int KeepDvdValuesInRange(VobOutputSettings& vob)
{
    constexpr int kHighestBitRate = 10'080; // kbit/s, of the whole stream
    constexpr int kHighestQuality = 2;      // the custom settings
    const VobOutputSettings defaults;
    const auto keep = [](int& value, int highest, int fallback) {
        // A value out of range is replaced, not cut to the limit: -1 and 10081 both give the
        // default, while 0 and 10080 stay.
        value = value < 0 || value > highest ? fallback : value;
    };
    keep(vob.averageBitRate, kHighestBitRate, defaults.averageBitRate);
    keep(vob.maxBitRate, kHighestBitRate, defaults.maxBitRate);
    keep(vob.audioBitRate, kHighestBitRate, defaults.audioBitRate);
    keep(vob.quality, kHighestQuality, defaults.quality);
    // Taken between the two steps. A stored 20000 has already given way to the default and is not
    // reported, whereas a rate that passed the check is still seen here as it was before the
    // lowering.
    const int highest = std::max(vob.averageBitRate, vob.maxBitRate);
    vob.averageBitRate = std::min(vob.averageBitRate, kDvdMaxVideoBitRate);
    vob.maxBitRate = std::min(vob.maxBitRate, kDvdMaxVideoBitRate);
    return highest > kDvdMaxVideoBitRate ? highest : 0;
}

// A rate that the encoder does not use, as beside a quality, is lowered without a word.
int KeepBluRayRateInRange(VideoRateControl& rate)
{
    const int stored = rate.bitRate;
    rate.bitRate = std::min(stored, kBluRayMaxVideoBitRate);
    return stored > rate.bitRate && !rate.useQuality ? stored : 0;
}

} // namespace

LVideoOutputSettings::LVideoOutputSettings(ContainerType containerType, std::string_view sectionName)
{
    LoadFor(containerType, sectionName);
}

// Type and section are set first, because Load picks its keys by the one and reads from the other.
void LVideoOutputSettings::LoadFor(ContainerType containerType, std::string_view sectionName)
{
    type = containerType;
    section = sectionName;
    Load();
}

void LVideoOutputSettings::Load()
{
    if (section.empty())
        return;
    // Missing entries are to fall back on the values of a fresh record, not on what this one
    // happens to hold from an earlier load.
    LStringMap defaults = DefaultTexts(type);
    // Each listed field is overwritten, while the blocks of other containers keep what they hold.
    for (const Key& key : AllKeys(*this, type))
        key.set(GetSetting(section, key.name, defaults[key.name]));
    // Cleared first, so that a figure from an earlier load does not stay behind when the record is
    // loaded for another container.
    loweredVideoBitRate = 0;
    // The limits work on the fields themselves, so they have to come after the loop that fills
    // them.
    if (type == Vob)
        loweredVideoBitRate = KeepDvdValuesInRange(vob);
    if (type == M2ts)
        loweredVideoBitRate = KeepBluRayRateInRange(m2ts.rateControl);
    // The entry behind keyFrameInterval is read once more, without the text from DefaultTexts.
    // This second field has no Key, so SetDefaults and SaveAs pass it by.
    if (IsFFmpegMuxedContainer(type))
        video.secondKeyFrameInterval = GetSettingInt(section, kKeyFrameIntervalKey);
}

// Changes the record alone; the section keeps its entries until SaveAs is called.
void LVideoOutputSettings::SetDefaults()
{
    if (section.empty())
        return;
    const double minFrameRate = video.minFrameRate; // no dialog shows it, so none resets it
    LStringMap defaults = DefaultTexts(type);
    for (const Key& key : AllKeys(*this, type))
        key.set(defaults[key.name]);
    // VIDEO_VFRMIN is among the generic keys, so the loop may have overwritten this field.
    video.minFrameRate = minFrameRate;
}

// Writes the listed entries even where they equal the defaults. A rate that Load lowered is stored
// as lowered.
void LVideoOutputSettings::SaveAs(ContainerType blockType) const
{
    if (!section.empty())
        SetSettings(section, ToTexts(*this, blockType));
}

std::string_view LVideoOutputSettings::GetExtension() const
{
    // Answered apart, since the lookup below yields some extension for any value.
    if (type == None)
        return {};
    if (type == WindowsMedia && windowsMedia.format == WindowsMediaOutputSettings::kAsfFormat)
        return ".asf";
    // The table is indexed by the value of the type, so its order must match the enumeration. A
    // type beyond its end gets ".avi".
    return kExtensions[size_t(type) < std::size(kExtensions) ? size_t(type) : size_t(Avi)];
}

bool LVideoOutputSettings::RequiresFixedFrameRate() const
{
    return type == Mpeg || type == Swf || type == RealMedia || type == Dv || (type == Mp4 && mp4.pspMuxer);
}

bool LVideoOutputSettings::UsesPspMuxer() const
{
    // The record holds the blocks of all containers at once, so a flag counts only beside its own
    // type.
    return (type == Mp4 && mp4.pspMuxer) || (type == M4v && m4v.pspMuxer);
}

bool LVideoOutputSettings::IsH264() const
{
    switch (type) {
    case Avi:
        // The codec matters only with the built-in type; beside another one it may be left over
        // from an earlier choice.
        return avi.type == AviType::BuiltIn && avi.codec == AviVideoCodec::H264;
    case Mp4:
    case Mov:
    case Flv:
    case Matroska:
    case M4v:
        return videoCodec == CodecId::H264;
    case M2ts:
        return m2ts.videoCodec == CodecId::H264;
    default:
        return false;
    }
}

// Video and sound share the payload, so the sound's rate is taken off first. With a maximum of
// 9000, sound at 448 leaves 9452 and the result is 9000; sound at 1536 leaves 8364, which then is
// the result.
int GetDvdVideoMaxBitRate(const VobOutputSettings& vob)
{
    constexpr int kPayloadBitRate = 9900;
    return std::min(vob.maxBitRate, kPayloadBitRate - vob.audioBitRate);
}

bool IsFFmpegMuxedContainer(ContainerType type)
{
    return FindGenericContainer(type) != nullptr;
}

} // namespace tolvane
