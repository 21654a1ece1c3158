#include "video/output/encoders/mpeg2_video_encoder.h"

#include "base/text.h"
#include "codec/ffmpeg.h"

#include <cmath>

namespace tolvane {
namespace {

constexpr int kSmallestBufferBits = 16384;

// The largest quantiser code that libavcodec takes with the non-linear scale, on which it stands for 88. Past it the
// rate control goes on raising its lambda, and trellis quantisation drops the coefficients that are not worth it.
constexpr int kMostNonLinearQuantiser = 28;

constexpr LRational kFilmTimeBase{1001, 24000};

// The pictures of a group, which make 0.6 s, or 0.5 s of film; 0 for a format that DVD-Video does not have. A group of
// film holds whole rounds of the pulldown.
int DvdGroupSize(const LVideoStreamFormat& format)
{
    const LRational timeBase = FrameRateToTimeBase(format.frameRate);
    if (format.image.GetSize() == LSize{kDvdPictureWidth, kPalPictureHeight} && timeBase == LRational{1, 25})
        return 15;
    if (format.image.GetSize() == LSize{kDvdPictureWidth, kNtscPictureHeight} && timeBase == LRational{1001, 30000})
        return 18;
    if (format.image.GetSize() == LSize{kDvdPictureWidth, kNtscPictureHeight} && timeBase == kFilmTimeBase)
        return 12;
    return 0;
}

// A VOBU, which is a group of pictures here, shows 0.4 s to 1 s.
constexpr double kShortestGroupSeconds = 0.4;
constexpr double kLongestGroupSeconds = 1;

// Calls visit with the first byte of each start code (0, 0, 1 and the code) that `length` bytes from there fit in,
// until it returns false.
template <typename Visit>
void ForEachStartCode(std::vector<uint8_t>& data, size_t length, Visit visit)
{
    for (size_t i = 0; i + length <= data.size(); ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && !visit(&data[i]))
            return;
    }
}

// NTSC DVD-Video shows film by soft pulldown (ISO/IEC 13818-2, 6.3.10): the sequence says 29.97 frames a second, and
// of every four pictures the first and the third repeat their first field, so that four make ten fields. The pattern
// follows each picture's place in the whole title, so that the fields alternate across groups of any length, and a
// chapter can begin at any picture. A group is coded whole before the next one's header.
void MarkSoftPulldown(std::vector<uint8_t>& data, LMpeg2VideoEncoder::PulldownCount& count)
{
    constexpr uint8_t kPictureStart = 0x00, kSequenceHeader = 0xB3, kExtensionStart = 0xB5, kGroupStart = 0xB8;
    constexpr uint8_t kPictureCodingExtension = 8, kNtscFrameRateCode = 4;
    constexpr uint8_t kTopFieldFirst = 0x80, kRepeatFirstField = 0x02;
    constexpr int kPulldownRound = 4;
    int place = -1; // of the picture whose extension comes next
    ForEachStartCode(data, 8, [&](uint8_t* at) {
        const uint8_t code = at[3];
        if (code == kSequenceHeader) {
            at[7] = uint8_t((at[7] & 0xF0) | kNtscFrameRateCode);
        } else if (code == kGroupStart) {
            count.groupStart += std::exchange(count.groupPictures, 0);
        } else if (code == kPictureStart) {
            const int temporalReference = at[4] << 2 | at[5] >> 6;
            place = int((count.groupStart + temporalReference) % kPulldownRound);
            ++count.groupPictures;
        } else if (code == kExtensionStart && at[4] >> 4 == kPictureCodingExtension && place >= 0) {
            uint8_t& flags = at[7];
            flags &= uint8_t(~(kTopFieldFirst | kRepeatFirstField));
            flags |= uint8_t((place == 0 || place == 3 ? kTopFieldFirst : 0) |
                             (place == 0 || place == 2 ? kRepeatFirstField : 0));
            place = -1;
        }
        return true;
    });
}

// DVD-Video has no progressive sequence, only progressive pictures in a sequence that could hold fields. Clearing the
// flag of the sequence extension (ISO/IEC 13818-2, 6.2.2.3) changes nothing else: the pictures say that they are
// progressive, and their macroblocks are coded as a progressive sequence's are.
void MarkSequenceInterlaced(std::vector<uint8_t>& data)
{
    constexpr uint8_t kPictureStart = 0x00, kExtensionStart = 0xB5, kSequenceExtension = 1;
    constexpr uint8_t kProgressiveSequence = 0x08;
    ForEachStartCode(data, 6, [&](uint8_t* at) {
        if (at[3] == kPictureStart)
            return false;
        if (at[3] == kExtensionStart && at[4] >> 4 == kSequenceExtension) {
            at[5] &= uint8_t(~kProgressiveSequence);
            return false;
        }
        return true;
    });
}

} // namespace

// A record of libavcodec's first-pass log tells of one picture in fields such as "in:3 out:1 type:2 q:3714 itex:283837
// ptex:37306 mv:924 misc:8831": its number in the order shown, its lambda and the bits of its parts.
std::optional<LMpeg2VideoEncoder::PictureCost> LMpeg2VideoEncoder::ReadLogRecord(std::string_view record)
{
    std::optional<int64_t> shown;
    PictureCost cost;
    for (const std::string_view field : Split(Trim(record), ' ')) {
        const size_t colon = field.find(':');
        const std::string_view name = field.substr(0, colon);
        const auto value = double(colon == std::string_view::npos ? 0 : ParseNumber(field.substr(colon + 1)));
        if (name == "in")
            shown = int64_t(value);
        else if (name == "q")
            cost.lambda = value;
        else if (name == "itex" || name == "ptex")
            cost.textureBits += value;
        else if (name == "mv" || name == "misc")
            cost.otherBits += value;
    }
    if (!shown || *shown < 0 || cost.lambda <= 0)
        return std::nullopt;
    cost.shownIndex = *shown;
    cost.textureBits = std::max(cost.textureBits, 1.0);
    return cost;
}

bool LMpeg2VideoEncoder::PlanSecondPass(double bitsPerSecond, double bitsPerPicture)
{
    for (const std::string_view record : Split(m_passLog->statistics, ';')) {
        if (const std::optional<PictureCost> cost = ReadLogRecord(record))
            m_costs.push_back(*cost);
    }
    if (m_costs.empty())
        return false;
    // As libavcodec's own second pass does by default: the coefficient bits of a picture grow with the root of its
    // complexity, so the hard ones get more, but not all that they would take.
    double roots = 0, others = 0;
    int64_t pictures = 0;
    for (const PictureCost& cost : m_costs) {
        roots += std::sqrt(cost.textureBits * cost.lambda);
        others += cost.otherBits;
        pictures = std::max(pictures, cost.shownIndex + 1);
    }
    const double perRoot = std::max(bitsPerPicture * double(m_costs.size()) - others, 0.0) / roots;
    m_costByShown.assign(size_t(pictures), m_costs.size());
    for (size_t i = 0; i < m_costs.size(); ++i) {
        PictureCost& cost = m_costs[i];
        m_costByShown[size_t(cost.shownIndex)] = i;
        cost.plannedBits = cost.otherBits + perRoot * std::sqrt(cost.textureBits * cost.lambda);
    }
    m_bitsPerSecond = bitsPerSecond;
    return true;
}

int LMpeg2VideoEncoder::ChoosePictureQuality(int64_t index)
{
    if (m_costs.empty())
        return LLibavVideoEncoder::ChoosePictureQuality(index);
    const double lowest = GetContext()->qmin * FF_QP2LAMBDA;
    // A picture that the first pass did not see is planned as the last one that it did.
    const size_t at =
        index >= 0 && size_t(index) < m_costByShown.size() ? m_costByShown[size_t(index)] : m_costs.size();
    const PictureCost& cost = m_costs[std::min(at, m_costs.size() - 1)];
    const double texture = cost.plannedBits - cost.otherBits;
    double lambda = texture > 0 ? cost.lambda * cost.textureBits / texture : FF_LAMBDA_MAX;
    // Each second's worth of bits spent beyond the plan makes the pictures coarser by a factor of e, and the other way
    // round, so that the title ends near its average.
    lambda *= std::exp(std::clamp(m_overspentBits / m_bitsPerSecond, -1.5, 1.5));
    return int(std::clamp(lambda, lowest, double(FF_LAMBDA_MAX)));
}

bool LMpeg2VideoEncoder::Open(const LVideoStreamFormat& format, const Mpeg2EncoderOptions& options)
{
    if (options.averageBitRate <= 0 || options.maxBitRate <= 0 || options.maxBitRate > kDvdMaxVideoBitRate)
        return false;
    CodecContext context = MakeContext(CodecId::Mpeg2Video, format);
    if (!context)
        return false;
    context->bit_rate = std::min(options.averageBitRate, options.maxBitRate) * 1000;
    context->rc_max_rate = options.maxBitRate * 1000;
    const auto bitsPerFrame = int(double(context->bit_rate) * av_q2d(context->time_base));
    context->bit_rate_tolerance = std::max(options.maxBitRate * 1000, bitsPerFrame);
    context->max_b_frames = options.bFrames;
    context->qmax = kMostNonLinearQuantiser;

    FFmpegOptions codecOptions;
    codecOptions.Set("non_linear_quant", 1);
    codecOptions.Set("trellis", options.trellis ? 1 : 0);
    codecOptions.Set("lmax", FF_LAMBDA_MAX);
    if (options.dvd) {
        context->rc_buffer_size = kDvdVideoBufferBits;
        context->strict_std_compliance = FF_COMPLIANCE_STRICT;
        // Each group becomes a VOBU, at which a chapter can start: so it is closed, and no scene cut shortens it.
        // The groups begin where StartsGroup says, before libavcodec would begin one.
        const GroupSizes sizes = DvdGroupSizes(format);
        m_groups = PlanDvdGroups(format, options.chapterStarts);
        context->gop_size = sizes.usual > 0 ? sizes.longest + 1 : 0;
        context->flags |= AV_CODEC_FLAG_CLOSED_GOP;
        codecOptions.Set("sc_threshold", 1'000'000'000);
        codecOptions.Set("mpv_flags", "+strict_gop");
        // Film is whole pictures, which the pulldown shows as fields.
        m_softPulldown = FrameRateToTimeBase(format.frameRate) == kFilmTimeBase;
        m_pulldownCount = {.groupStart = options.firstPicture};
        const bool interlaced = options.interlaced && !m_softPulldown;
        if (interlaced) {
            context->flags |= AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME;
            SetFieldOrder(format.fieldOrder == FieldOrder::BottomFirst ? FieldOrder::BottomFirst
                                                                       : FieldOrder::TopFirst);
        }
        m_progressiveInInterlacedSequence = !interlaced;
    } else {
        context->rc_buffer_size = std::max(int(context->bit_rate * 7 / 10), bitsPerFrame);
        context->gop_size = 12;
    }
    context->rc_initial_buffer_occupancy = options.initialBufferBits > 0
                                               ? std::min(options.initialBufferBits, context->rc_buffer_size)
                                               : context->rc_buffer_size * 3 / 4;

    // The first pass learns how hard each picture is; the second shares out the bits by that. libavcodec's own second
    // pass keeps to the buffer only by its forecast, which the pictures overrun: so each picture gets its quantiser
    // here, and the encoder codes it again more coarsely where it would not fit, as in a single pass.
    if (options.passLog) {
        m_passLog = options.passLog;
        m_logsFirstPass = !m_passLog->secondPass;
        if (m_logsFirstPass)
            context->flags |= AV_CODEC_FLAG_PASS1;
        else if (PlanSecondPass(double(context->bit_rate), double(context->bit_rate) * av_q2d(context->time_base)))
            context->flags |= AV_CODEC_FLAG_QSCALE;
    }
    return context->gop_size > 0 && context->rc_buffer_size >= kSmallestBufferBits &&
           OpenContext(std::move(context), &codecOptions);
}

GroupSizes DvdGroupSizes(const LVideoStreamFormat& format)
{
    const LRational timeBase = FrameRateToTimeBase(format.frameRate);
    const double rate = double(timeBase.den) / timeBase.num;
    return {.usual = DvdGroupSize(format),
            .shortest = int(std::ceil(kShortestGroupSeconds * rate - 1e-9)),
            .longest = int(kLongestGroupSeconds * rate)};
}

PictureGroupPlan PlanDvdGroups(const LVideoStreamFormat& format, std::shared_ptr<const ChapterStarts> chapterStarts)
{
    const LRational timeBase = FrameRateToTimeBase(format.frameRate);
    return PictureGroupPlan(DvdGroupSizes(format), 1000.0 * timeBase.num / timeBase.den, std::move(chapterStarts));
}

bool LMpeg2VideoEncoder::StartsGroup(int64_t timeMs)
{
    return m_callerStartsGroup ? *m_callerStartsGroup : m_groups.StartsGroup(timeMs);
}

bool LMpeg2VideoEncoder::EncodeFrameOfGroup(LVideoFrame& frame, bool startsGroup)
{
    m_callerStartsGroup = startsGroup;
    const bool accepted = EncodeFrame(frame);
    m_callerStartsGroup.reset();
    return accepted;
}

bool LMpeg2VideoEncoder::ReceivePacket(LMediaPacket& packet)
{
    if (!LLibavVideoEncoder::ReceivePacket(packet))
        return false;
    // The line of each picture is written when the picture is coded, which is when its packet comes out.
    if (char* statistics = GetContext()->stats_out; m_logsFirstPass && statistics) {
        m_passLog->statistics += statistics;
        statistics[0] = '\0';
    }
    // The pictures come out in the order in which the first pass coded them.
    if (m_received < m_costs.size())
        m_overspentBits += double(packet.data.size()) * 8 - m_costs[m_received++].plannedBits;
    if (m_progressiveInInterlacedSequence && packet.IsKeyFrame())
        MarkSequenceInterlaced(packet.data);
    if (m_softPulldown)
        MarkSoftPulldown(packet.data, m_pulldownCount);
    return true;
}

} // namespace tolvane
