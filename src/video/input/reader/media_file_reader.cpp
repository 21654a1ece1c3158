#include "video/input/reader/media_file_reader.h"

#include "base/file.h"
#include "base/path.h"
#include "base/text.h"
#include "video/input/avi_probe.h"
#include "video/input/reader/reader_sound_source.h"
#include "video/input/reader/reader_video_source.h"
#include "video/input/reader/stream_info.h"

namespace tolvane {
namespace {

// A ".ram" file is more often a list of addresses than the media itself.
bool IsRealMediaFile(const std::string& path)
{
    const LByteBuffer start = LBufferedFileReader(path).ReadBytes(4);
    return start.size() == 4 && StartsWithNoCase(AsText(start), ".r");
}

bool IsProtected(const AVStream& stream)
{
    const uint32_t tag = stream.codecpar->codec_tag;
    return tag == MKTAG('d', 'r', 'm', 'i') || tag == MKTAG('d', 'r', 'm', 's');
}

// FFmpeg reads any bytes as the text of one of these, when a file's name says so, and a picture of that text moves
// for as long as the file is long: they are not video.
bool IsTextPicture(const AVStream& stream)
{
    constexpr AVCodecID kTextCodecs[] = {AV_CODEC_ID_ANSI, AV_CODEC_ID_BINTEXT, AV_CODEC_ID_XBIN, AV_CODEC_ID_IDF};
    return std::ranges::find(kTextCodecs, stream.codecpar->codec_id) != std::end(kTextCodecs);
}

} // namespace

bool IsMediaFileSupported(const std::string& path)
{
    if (HasExtension(path, ".avi"))
        return ReadAviHeader(path).videoHandler != "TSCC";
    if (HasExtension(path, ".ram"))
        return IsRealMediaFile(path);
    // The projects of sound editors name the files that hold their sound; read as bytes, FFmpeg would guess a codec.
    return !HasAnyExtension(path, {".amp", ".aup", ".jp2", ".tif"});
}

LMediaFileReader::LMediaFileReader() = default;
LMediaFileReader::~LMediaFileReader() = default;

bool LMediaFileReader::Open(const std::string& path)
{
    if (!m_path.empty() || !IsMediaFileSupported(path))
        return false;
    m_unusedInput = MediaInput::Open(path);
    if (!m_unusedInput)
        return false;

    m_path = path;
    AVFormatContext& file = m_unusedInput->GetFile();
    if (const int video = FindBestVideoStream(file); video >= 0)
        m_rotation = GetStreamRotation(*file.streams[video]);
    m_hasSound = FindAudioStream(file, 0) >= 0;
    return true;
}

LVideoSource LMediaFileReader::CreateFrameSource()
{
    MediaInput* input = GetUnusedInput();
    const int index = input ? FindBestVideoStream(input->GetFile()) : -1;
    if (index < 0 || IsTextPicture(*input->GetFile().streams[index]))
        return {};
    if (IsProtected(*input->GetFile().streams[index]))
        return LVideoSource(VideoError::Protected);
    const bool isIsoMedia = IsContainer(input->GetFile(), "mov");
    input->SelectStream(index);
    if (LVideoSource video = CreateReaderVideoSource(std::move(m_unusedInput)); video.IsValid() || !isIsoMedia)
        return video;

    // FFmpeg makes a packet of every edit, and thousands of edits that show nothing keep the first picture away.
    std::unique_ptr<MediaInput> unedited = MediaInput::Open(m_path, true);
    if (!unedited || FindBestVideoStream(unedited->GetFile()) != index)
        return {};
    unedited->SelectStream(index);
    return CreateReaderVideoSource(std::move(unedited));
}

LSoundSource LMediaFileReader::CreateSoundSource(int choice)
{
    MediaInput* input = m_hasSound ? GetUnusedInput() : nullptr;
    const int index = input ? FindAudioStream(input->GetFile(), choice) : -1;
    if (index < 0)
        return {};
    input->SelectStream(index);
    const AVChannelLayout& layout = input->GetStream().codecpar->ch_layout;
    m_channelLayout = layout.order == AV_CHANNEL_ORDER_NATIVE ? layout.u.mask : 0;
    return CreateReaderSoundSource(std::move(m_unusedInput));
}

int64_t LMediaFileReader::GetAudioDuration(int choice)
{
    MediaInput* input = m_hasSound ? GetUnusedInput() : nullptr;
    const int index = input ? FindAudioStream(input->GetFile(), choice) : -1;
    if (index < 0)
        return 0;
    return GetStreamDurationMs(input->GetFile(), *input->GetFile().streams[index]).value_or(0);
}

MediaInput* LMediaFileReader::GetUnusedInput()
{
    if (!m_unusedInput && !m_path.empty())
        m_unusedInput = MediaInput::Open(m_path);
    return m_unusedInput.get();
}

} // namespace tolvane
