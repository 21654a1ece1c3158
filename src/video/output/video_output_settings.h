// How a movie file is to be written: the container, the optional resize and change of rate, and one block of values
// for each format. As constructed, every value is its default. All bit rates are in kbit/s unless noted.
#pragma once

#include "codec/codec_id.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

struct LVideoStreamFormat;

inline constexpr std::string_view kVideoOutputSection = "VideoOutput";

inline constexpr double kFilmFrameRate = 24000.0 / 1001;
inline constexpr double kCinemaFrameRate = 24;
inline constexpr double kPalFrameRate = 25;
inline constexpr double kNtscFrameRate = 30000.0 / 1001;

// clang-format off
enum class ContainerType : int {
    None = -1, Avi = 0, WindowsMedia = 1, Mpeg = 2, ThreeGp = 3, Mp4 = 4, Mov = 5, Flv = 6, Vob = 7, Dpg = 8, Swf = 9,
    RealMedia = 10, Gif = 11, Dv = 12, M2ts = 13, Hls = 14, Matroska = 15, Ogg = 16, WebM = 17, M4v = 18, Divx = 19,
    Xvid = 20, Amv = 21, Apng = 22,
};
// clang-format on

enum class ResizeType : int { Fit = 0, Pad = 1, Crop = 2 };
enum class AviType : int { BuiltIn = 0, SystemCompressor = 1 };
enum class AviVideoCodec : int { Mpeg4 = 0, HuffYuv = 1, H264 = 2 };

// Film is 23.976 and Cinema 24 frames a second. All but Automatic are also the codes of Blu-ray's clip information.
enum class BluRayFrameRate : int { Film = 1, Cinema = 2, Pal = 3, Ntsc = 4, Automatic = 5 };

inline constexpr int kDefaultQuality = 3;
inline constexpr int kBestQuality = 4;

struct VideoRateControl {
    bool useQuality = true; // in place of the bit rate
    int quality = kDefaultQuality;
    int bitRate = 1024;
    int losslessType = 0;
    bool useKeyFrameInterval = true;
    int keyFrameInterval = 300;
    double minFrameRate = 10; // to which gaps in variable-rate input are filled
    int maxBitRate = 5000;
    int secondKeyFrameInterval = 0; // the interval as it is stored; 0 when it is not
};

struct AudioRateControl {
    bool useQuality = true;
    int quality = kDefaultQuality;
    int bitRate = 192;
};

struct VideoEditSettings {
    bool resize = false;
    bool changeFrameRate = false;
    bool forceFixedFrameRate = false;
    bool keepRatio = true;
    ResizeType resizeType = ResizeType::Fit;
    int width = 768;
    int height = 576;
    double frameRate = 30;
    std::optional<double> fixedFrameRate; // not stored: the owner of the record allows no other
};

struct ProfileOutputSettings {
    int profile = 1;
    int audioBitRate = 192;
};

struct AviOutputSettings {
    AviType type = AviType::BuiltIn;
    AviVideoCodec codec = AviVideoCodec::H264;
    VideoRateControl h264{.bitRate = 8192};
    VideoRateControl mpeg4{.bitRate = 8192};
    int audioBitRate = 192;
    int sampleRate = 44100;
    int channels = 2;

    // Not stored. A RIFF chunk ends with the packet that takes it past its limit.
    uint64_t firstRiffBytes = 1'000'000'000;
    uint64_t laterRiffBytes = 2'000'000'000;
};

struct WindowsMediaOutputSettings {
    static constexpr int kAsfFormat = 1;

    int format = 0;
    int averageBitRate = 4096;
    int maxBitRate = 8192;
    int audioBitRate = 128;
    bool liveSource = false;
};

struct MpegOutputSettings {
    CodecId videoCodec = CodecId::Mpeg2Video;
    int averageBitRate = 4000;
    int maxBitRate = 9000;
    int audioBitRate = 128;
    int sampleRate = 48000;
};

struct ThreeGpOutputSettings {
    CodecId videoCodec = CodecId::H263;
    bool customBitRate = false;
    bool mpeg4UseQuality = true;
    int mpeg4Quality = kDefaultQuality;
    int mpeg4BitRate = 1024;
    int mpeg4LosslessType = 0; // not stored
    int averageBitRate = 128;
    int maxBitRate = 256;
    int width = 704;
    int height = 576;
    CodecId soundCodec = CodecId::AmrNb;
    int audioBitRate = 10200; // in bit/s
};

struct Mp4OutputSettings {
    bool pspMuxer = false;
    bool iPodMuxer = false;
};

// What the first of two passes over a title learns of its pictures, for the second to share out the bits by.
struct TwoPassLog {
    bool secondPass = false;
    std::string statistics;
};

// The times in milliseconds at which a title's chapters begin, where the encoder of a disc starts a group of pictures
// so that a VOBU or an entry point begins there. They may be added while the title is encoded, by the thread that
// joins its clips, as each clip begins, and are read by the encoder's thread.
class ChapterStarts {
public:
    void Add(int64_t timeMs)
    {
        const std::scoped_lock lock(m_mutex);
        if (const auto at = std::ranges::lower_bound(m_points, timeMs); at == m_points.end() || *at != timeMs)
            m_points.insert(at, timeMs);
    }

    // The first at or after the time.
    std::optional<int64_t> FindFrom(int64_t timeMs) const
    {
        const std::scoped_lock lock(m_mutex);
        const auto at = std::ranges::lower_bound(m_points, timeMs);
        return at == m_points.end() ? std::nullopt : std::optional(*at);
    }

private:
    mutable std::mutex m_mutex;
    std::vector<int64_t> m_points;
};

// The most video that a player reads, in kbit/s: a setting beyond it is lowered to it when it is loaded.
inline constexpr int kDvdMaxVideoBitRate = 9800;
inline constexpr int kBluRayMaxVideoBitRate = 40000;

struct VobOutputSettings {
    CodecId videoCodec = CodecId::Mpeg2Video;
    int averageBitRate = 4000;
    int maxBitRate = 9000;
    int audioBitRate = 96;
    int channels = 2;
    bool pal = false;
    bool twoPass = false;
    bool interlaced = false;
    int quality = 0;
    bool wideScreen = false;
    int number = 1;   // of the title set
    std::string mask; // names the part files: a format for the number and the part, such as "VTS_%.2d_%d.VOB"
    bool menu = false;
    int64_t splitBytes = 1'070'000'000;  // not stored; a part ends with the VOBU that passes it
    std::shared_ptr<TwoPassLog> passLog; // not stored; shared by both passes while a title is encoded twice
};

// The most video, in kbit/s, that a DVD title is encoded with: the stored maximum, within what a player's 10.08 Mbit/s
// leave for pictures once the headers, the NAV packs and the sound have theirs.
int GetDvdVideoMaxBitRate(const VobOutputSettings& vob);

struct DpgOutputSettings {
    int averageBitRate = 256;
    int maxBitRate = 512;
};

struct DvOutputSettings {
    bool pal = false;
    bool wideScreen = false;
};

struct M2tsOutputSettings {
    bool bdav = true; // a Blu-ray clip, and not a plain transport stream
    VideoRateControl rateControl{.bitRate = 20000};
    bool wideScreen = true;
    CodecId videoCodec = CodecId::H264;
    CodecId audioCodec = CodecId::PcmBluRay;
    std::string path; // the clip information goes beside it; when it is empty, beside the stream
    BluRayFrameRate frameRate = BluRayFrameRate::Automatic;
    int64_t ptsOffsetMs = 0;
    // Not stored: where the key pictures of a clip are shown, in 90 kHz ticks from its start, filled as it is written.
    std::shared_ptr<std::vector<int64_t>> keyPictureTimes;
};

struct HlsOutputSettings {
    CodecId videoCodec = CodecId::H264;
    CodecId audioCodec = CodecId::Aac;
    int sampleRate = 22050;
};

struct AmvOutputSettings {
    int width = 128;
    int height = 128;
    int frameRate = 16;
};

struct VideoCodecParams {
    CodecId videoCodec = CodecId::None;
    CodecId audioCodec = CodecId::None;
    VideoRateControl video;
    AudioRateControl audio;
    int audioBitRate = 0; // of the formats that have a key of their own for it
    int sampleRate = 0;   // 0: that of the source
    int channels = 0;     // 0: those of the source, but no more than maxChannels
    int maxChannels = 0;  // 0: no limit
    bool videoConfigInContainer = false;
    bool audioConfigInContainer = false;
};

struct LVideoOutputSettings {
    LVideoOutputSettings() = default;
    // Loaded from the section.
    explicit LVideoOutputSettings(ContainerType containerType, std::string_view sectionName = kVideoOutputSection);

    // These concern the common values and those of the record's type, and do nothing without a section.
    void LoadFor(ContainerType containerType, std::string_view sectionName = kVideoOutputSection);
    void Load();
    void SetDefaults();
    void Save() const { SaveAs(type); }
    void SaveAs(ContainerType blockType) const; // with the block of that type in place of the record's own

    // With its dot. The writers choose by the container type and the caller names the file, so nothing asks yet.
    std::string_view GetExtension() const;
    bool SupportsAudio() const { return type != ContainerType::Gif; }
    bool RequiresFixedFrameRate() const;
    bool UsesPspMuxer() const;
    bool IsH264() const;

    // The codecs that the type stands for, and their values; empty for a type that is not known.
    std::optional<VideoCodecParams> GetCodecParams() const;

    ContainerType type = ContainerType::None;
    std::string section;
    // The stored video rate, in kbit/s, that Load lowered to what a disc's player reads; 0 when there was none.
    int loweredVideoBitRate = 0;

    // Of the containers for which IsFFmpegMuxedContainer holds.
    CodecId videoCodec = CodecId::H264;
    CodecId audioCodec = CodecId::Aac;
    VideoRateControl video;
    AudioRateControl audio;
    bool keepChannels = true;
    int channels = 2;

    VideoEditSettings edit;

    ProfileOutputSettings divx;
    ProfileOutputSettings xvid;
    AviOutputSettings avi;
    WindowsMediaOutputSettings windowsMedia;
    MpegOutputSettings mpeg;
    ThreeGpOutputSettings threeGp;
    Mp4OutputSettings mp4;
    Mp4OutputSettings m4v;
    VobOutputSettings vob;
    DpgOutputSettings dpg;
    DvOutputSettings dv;
    M2tsOutputSettings m2ts;
    HlsOutputSettings hls;
    AmvOutputSettings amv;

    // Not stored.
    bool fastEncoding = false;
    bool realTime = false;
    bool restrictsCodecs = false; // the settings pages offer only MPEG-4 and H.264
    int headerReserveCount = 0;   // the samples for which an MP4 or MOV header is given room in front of the media
    std::shared_ptr<const ChapterStarts> chapterStarts; // of a DVD or Blu-ray title; null where no chapter needs one
};

// MP4, MOV, FLV, SWF, RealMedia, Matroska, Ogg, WebM and M4V, which share the general video and audio values.
bool IsFFmpegMuxedContainer(ContainerType type);

} // namespace tolvane
