// Steps through the packets of one sound stream of a file, and decodes those that are asked for.
#pragma once

#include "audio/readers/mp3_info_frame.h"
#include "audio/readers/ogg_pages.h"
#include "audio/readers/sample_converter.h"
#include "base/file.h"
#include "codec/ffmpeg.h"

#include <optional>
#include <string>
#include <vector>

namespace tolvane {

class FFmpegPacketDecoder {
public:
    // Before the first packet. Empty when the file has no sound that can be decoded, or where nothing but its
    // extension tells its format, unless that is `evenIfGuessed`.
    static std::optional<FFmpegPacketDecoder> Open(const std::string& path, int streamIndex,
                                                   bool evenIfGuessed = false);
    AVCodecID CodecId() const { return m_stream->codecpar->codec_id; }

    int SampleRate() const { return m_sampleRate; }
    int Channels() const { return m_channels; }
    bool DeliversFloats() const;

    // Moves to the next packet. After the last comes an empty one, which decodes to what the decoder held back.
    bool NextPacket();
    int64_t PacketsRead() const { return m_packetsRead; }
    int64_t PacketSize() const { return m_packet->size; }
    bool HadReadError() const { return m_readError; }
    // True once the stream has gone on in a format that DecodePacket would garble, as joined files may.
    bool HasChangedFormat() const;
    bool HasChangedChannels() const { return m_changedChannels; }
    // From the start, before the first packet: every packet is then decoded into this format, whatever its own.
    void ConvertTo(int sampleRate, int channels);
    bool IsConverting() const { return m_converter.has_value(); }

    // The frames that the packet should decode to, for the codecs whose packets tell.
    bool CanPredictFrames() const;
    int64_t PredictedFrames() const { return m_predictedFrames; }
    // A lossy packet larger than its frame's 16-bit samples, as no lossy frame is: the demultiplexer took damage in
    // with the frame, and perhaps frames after the damage.
    bool IsOversized() const;

    // The frames at the end of the latest real packet that the container says are not part of the sound.
    int64_t TrailingPadding() const { return m_trailingPadding; }

    // Replaces the samples by the packet's, interleaved; by none when it is damaged.
    void DecodePacket(std::vector<float>& samples);
    // Whether the latest packet was refused by the decoder, or by the checks that its format carries.
    bool HadDecodeError() const { return m_decodeError; }

    // Whatever is lost in a lossless codec is a fault of the file; a lossy decoder conceals what it can.
    bool IsLossless() const;
    // Where a container times its packets, where the latest begins and how long it lasts, in frames from the start of
    // the stream.
    std::optional<int64_t> PacketTime() const;
    int64_t PacketDuration() const;
    // Where the stream should end, in frames from its start: as the file states for the stream, or for the whole
    // file where that holds nothing else; for a stream of frames, as an MP3 file's Xing or Info frame states.
    std::optional<int64_t> StatedEnd() const;
    // Whether StatedEnd is a count of frames that the file must hold, to the last: the total of FLAC's STREAMINFO,
    // that of the header of TTA or APE, that of the uncompressed samples of an AIFF or AIFF-C file, whose COMM
    // chunk counts them, or the granule position of the last page of a lossless stream in Ogg.
    bool StatesExactEnd() const;
    // Whether the file passes the digests that it states of its bytes, as an APE file does of them as a whole and
    // the pages of a lossless stream in Ogg do each of theirs; true where it states none.
    bool PassesFileDigest();
    // Whether the frames that the header states are of a size that the format makes, as those of APE are, whose
    // decoder gives a frame of silence all the blocks that it states; true where the header states none.
    bool StatesFramesOfItsFormat();
    // Whether the file holds fewer bytes than its Matroska segment and elements, its ISO media boxes, its AVI
    // chunks, the last of the Ogg pages of a lossless stream, or the header of its sound (IsSoundFileCut) state: a
    // cut that a stream which states its length only as a time, or not at all, may hide. After the last packet.
    bool IsContainerCut();
    // A stream of frames that follow one another, whose times are only counted from the frames themselves.
    bool IsFrameStream() const;
    // The bytes between the packets so far that the demultiplexer passed over as damaged.
    int64_t SkippedBytes() const { return m_skippedBytes; }

    // Before decoding on after packets were left out.
    void ForgetHistory();

private:
    FFmpegPacketDecoder(std::string path, InputFormatPtr input, const AVStream& stream, CodecContext codec);
    bool IsTag() const;
    void CountSkippedBytes();
    void CountZerosAtTheEnd();
    int64_t LocatePacket();
    bool CanDeliver(int sampleRate, int channels) const;
    void Predict();
    void AppendFrame(std::vector<float>& samples);
    // Of a lossless stream in Ogg, read once, when first asked for.
    const OggPages* LosslessOggPages() const;
    std::optional<int64_t> OggStatedEnd() const;

    std::string m_path;
    LBufferedFileReader m_file;
    InputFormatPtr m_input;
    const AVStream* m_stream;
    CodecContext m_codec;
    int m_sampleRate;
    int m_channels;
    PacketPtr m_packet = MakePacket();
    FramePtr m_frame = MakeFrame();
    std::vector<float> m_plane;
    std::optional<SampleConverter> m_converter;
    int64_t m_packetsRead = 0;
    int64_t m_packetsInOtherFormat = 0; // in a row
    int64_t m_predictedFrames = 0;
    int64_t m_framesToSkip = 0;
    int64_t m_trailingPadding = 0;
    int64_t m_skippedBytes = 0;
    int64_t m_packetEnd = -1;             // in the file, of the latest packet of a stream of frames
    int64_t m_lastPacketAt = -1;          // in the file, the furthest that a packet began
    bool m_locating = true;               // while the packets are found in the file
    int64_t m_firstTime = AV_NOPTS_VALUE; // of the packets, where the stream states no start
    std::optional<Mp3StatedLength> m_mp3Length;
    mutable std::optional<OggPages> m_oggPages;
    bool m_changedChannels = false;
    bool m_decodeError = false;
    bool m_ended = false;
    bool m_readError = false;
};

} // namespace tolvane
