// A title as a player that follows the system clock takes it in. The reader here knows the program stream from
// ISO/IEC 13818-1 alone: it finds the packs, their clocks and rates, the PES packets and their time stamps, and the
// access units of the video (ISO/IEC 13818-2) and of the AC-3 sound (ATSC A/52) in the bytes themselves.
#include "base/format.h"
#include "tests/video/output/disc_titles.h"

#include <cmath>
#include <limits>

namespace tolvane::test {
namespace {

constexpr double kSystemClock = 27'000'000;

// The buffers of a DVD player, by the DVD-Video format.
constexpr int64_t kVideoBufferBytes = 232 * 1024;
constexpr int64_t kAudioBufferBytes = 4 * 1024;

// A run of an elementary stream's bytes that came in one PES packet, at the rate of its pack.
struct Arrival {
    int64_t begin; // in the elementary stream
    int64_t end;
    double firstByteTime; // at 27 MHz
    double byteTime;
};

// An access unit: its bytes in the elementary stream, and when the decoder takes them out of its buffer.
struct Unit {
    int64_t begin;
    int64_t end;
    double removal = 0; // at 27 MHz
};

struct Stamp {
    int64_t payloadBegin;
    int64_t payloadEnd;
    std::optional<int64_t> pts, dts; // at 90 kHz
};

struct ElementaryStream {
    LByteBuffer bytes;
    std::vector<Arrival> arrivals;
    std::vector<Stamp> stamps;
};

struct ProgramStreamBytes {
    ElementaryStream video, audio; // stream E0, and AC-3 sub-stream 80 of private stream 1
    std::string faults;
};

uint64_t ReadBigEndian(const uint8_t* at, size_t count)
{
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i)
        value = value << 8 | at[i];
    return value;
}

// ISO/IEC 13818-1, 2.4.3.7.
int64_t ReadTimeStamp(const uint8_t* at)
{
    return int64_t(at[0] >> 1 & 0x07) << 30 | int64_t(at[1]) << 22 | int64_t(at[2] >> 1) << 15 | int64_t(at[3]) << 7 |
           int64_t(at[4] >> 1);
}

// ISO/IEC 13818-1, 2.5.3.3 and 2.5.2.1: the clock gives the time at which the byte that holds the last bit of its
// base arrives, and the bytes of the pack follow each other at the pack's rate.
ProgramStreamBytes ReadProgramStreamBytes(ByteSpan file)
{
    ProgramStreamBytes stream;
    const auto fault = [&](size_t at, std::string_view what) {
        if (stream.faults.empty())
            stream.faults = FormatString("%s at byte %d", what, at);
    };
    size_t at = 0;
    double lastPackEnd = -std::numeric_limits<double>::infinity();
    while (at + 14 <= file.size()) {
        const uint8_t* pack = file.data() + at;
        if (ReadBigEndian(pack, 4) != 0x1BA || (pack[4] & 0xC0) != 0x40)
            return fault(at, "no MPEG-2 pack header"), stream;
        const int64_t base = int64_t(pack[4] >> 3 & 0x07) << 30 | int64_t(pack[4] & 0x03) << 28 |
                             int64_t(pack[5]) << 20 | int64_t(pack[6] >> 3) << 15 | int64_t(pack[6] & 0x03) << 13 |
                             int64_t(pack[7]) << 5 | int64_t(pack[8] >> 3);
        const int64_t extension = int64_t(pack[8] & 0x03) << 7 | int64_t(pack[9] >> 1);
        const double clock = double(base * 300 + extension);
        const int64_t muxRate = int64_t(ReadBigEndian(pack + 10, 3) >> 2); // in units of 50 bytes a second
        if (muxRate == 0)
            return fault(at, "a pack without a rate"), stream;
        const double byteTime = kSystemClock / double(muxRate * 50);
        const auto arrival = [&](size_t byte) { return clock + (double(byte - at) - 8) * byteTime; };
        if (arrival(at) < lastPackEnd)
            fault(at, "a pack that arrives before the one before it is in");

        size_t next = at + 14 + (pack[13] & 0x07);
        while (next + 6 <= file.size() && ReadBigEndian(file.data() + next, 3) == 1 && file[next + 3] != 0xBA) {
            const uint8_t id = file[next + 3];
            const size_t length = ReadBigEndian(file.data() + next + 4, 2);
            const size_t end = next + 6 + length;
            if (end > file.size())
                return fault(next, "a packet cut short"), stream;
            if (id == 0xE0 || id == 0xBD) {
                const uint8_t* header = file.data() + next + 6;
                const size_t headerEnd = next + 9 + header[2];
                std::optional<int64_t> pts, dts;
                if ((header[1] & 0x80) != 0)
                    pts = ReadTimeStamp(header + 3);
                if ((header[1] & 0x40) != 0)
                    dts = ReadTimeStamp(header + 8);
                ElementaryStream* target = &stream.video;
                size_t payload = headerEnd;
                if (id == 0xBD) {
                    // DVD-Video: a sub-stream number, and for AC-3 the count of frames and the pointer to the first.
                    target = file[headerEnd] == 0x80 ? &stream.audio : nullptr;
                    payload = headerEnd + 4;
                }
                if (target && payload <= end) {
                    const auto begin = int64_t(target->bytes.size());
                    target->bytes.insert(target->bytes.end(), file.begin() + ptrdiff_t(payload),
                                         file.begin() + ptrdiff_t(end));
                    const auto stop = int64_t(target->bytes.size());
                    target->arrivals.push_back({begin, stop, arrival(payload), byteTime});
                    target->stamps.push_back({begin, stop, pts, dts ? dts : pts});
                }
            }
            lastPackEnd = arrival(end);
            next = end;
        }
        at = next;
    }
    return stream;
}

// When the last byte before `end` came in.
double ArrivalOfByte(const std::vector<Arrival>& arrivals, int64_t byte)
{
    const auto run = std::ranges::upper_bound(arrivals, byte, {}, &Arrival::begin) - 1;
    return run->firstByteTime + double(byte - run->begin) * run->byteTime;
}

// Bytes that have come in by then.
int64_t ArrivedBy(const std::vector<Arrival>& arrivals, double time)
{
    const auto after = std::ranges::upper_bound(arrivals, time, {}, &Arrival::firstByteTime);
    if (after == arrivals.begin())
        return 0;
    const Arrival& run = *(after - 1);
    return std::min(run.end, run.begin + int64_t((time - run.firstByteTime) / run.byteTime) + 1);
}

// Those of the packet in which a unit starts, if it has them. They are the unit's when no unit started before it there.
const Stamp* FindStamp(const ElementaryStream& stream, int64_t unitStart)
{
    const auto packet = std::ranges::upper_bound(stream.stamps, unitStart, {}, &Stamp::payloadBegin) - 1;
    return packet < stream.stamps.begin() || !packet->pts ? nullptr : &*packet;
}

struct VideoPicture {
    Unit unit;
    int64_t pictureStart;
    int temporalReference;
    int codingType; // 1 I, 2 P, 3 B
    int fields;
    bool opensGroup;
};

// ISO/IEC 13818-1, 2.1.1: a picture's access unit begins with the sequence or group header in front of it, and the
// last one takes the sequence end code along.
std::vector<VideoPicture> ReadPictures(const ElementaryStream& video, double& fieldTime, std::string& faults)
{
    std::vector<VideoPicture> pictures;
    const LByteBuffer& bytes = video.bytes;
    int64_t unitStart = -1;
    bool groupSeen = false;
    constexpr double kFieldRates[] = {0, 48000.0 / 1001, 48, 50, 60000.0 / 1001, 60, 100, 120000.0 / 1001, 120};
    for (size_t i = 0; i + 4 <= bytes.size(); ++i) {
        if (bytes[i] != 0 || bytes[i + 1] != 0 || bytes[i + 2] != 1)
            continue;
        const uint8_t code = bytes[i + 3];
        const auto here = int64_t(i);
        if (code == 0xB3 && i + 8 <= bytes.size()) {
            if (const int rate = bytes[i + 7] & 0x0F; rate > 0 && rate < 9)
                fieldTime = kSystemClock / kFieldRates[rate];
            if (unitStart < 0)
                unitStart = here;
        } else if (code == 0xB8) {
            groupSeen = true;
            if (unitStart < 0)
                unitStart = here;
        } else if (code == 0x00 && i + 6 <= bytes.size()) {
            if (!pictures.empty())
                pictures.back().unit.end = unitStart >= 0 ? unitStart : here;
            pictures.push_back({.unit = {unitStart >= 0 ? unitStart : here, int64_t(bytes.size())},
                                .pictureStart = here,
                                .temporalReference = bytes[i + 4] << 2 | bytes[i + 5] >> 6,
                                .codingType = bytes[i + 5] >> 3 & 0x07,
                                .fields = 2,
                                .opensGroup = std::exchange(groupSeen, false)});
            unitStart = -1;
        } else if (code == 0xB5 && i + 8 <= bytes.size() && bytes[i + 4] >> 4 == 8 && !pictures.empty()) {
            // The picture coding extension: a frame picture shows a third field when it repeats the first.
            const bool framePicture = (bytes[i + 6] & 0x03) == 0x03;
            const bool repeatFirstField = (bytes[i + 7] & 0x02) != 0;
            pictures.back().fields = framePicture ? 2 + int(repeatFirstField) : 1;
        } else if (code == 0xB7 && !pictures.empty()) {
            pictures.back().unit.end = std::min<int64_t>(here + 4, int64_t(bytes.size()));
        }
    }
    if (fieldTime == 0)
        faults = "no sequence header";
    return pictures;
}

// ISO/IEC 13818-2, 7.6 and Annex C: within a group the pictures are shown by their temporal references; a B picture
// is decoded as it is shown, and an I or P picture while the reference picture decoded before it is shown.
void TimePictures(std::vector<VideoPicture>& pictures, const ElementaryStream& video, double fieldTime,
                  std::string& faults)
{
    for (size_t first = 0; first < pictures.size();) {
        size_t last = first + 1;
        while (last < pictures.size() && !pictures[last].opensGroup)
            ++last;
        std::vector<int> fieldsByReference(last - first + 1, 2);
        for (size_t i = first; i < last; ++i) {
            if (size_t(pictures[i].temporalReference) < fieldsByReference.size())
                fieldsByReference[size_t(pictures[i].temporalReference)] = pictures[i].fields;
        }
        std::vector<double> start(fieldsByReference.size(), 0);
        for (size_t r = 1; r < start.size(); ++r)
            start[r] = start[r - 1] + fieldsByReference[r - 1] * fieldTime;

        const Stamp* stamp = FindStamp(video, pictures[first].pictureStart);
        if (!stamp || !stamp->dts || stamp->payloadEnd <= pictures[first].pictureStart) {
            faults = FormatString("the group at byte %d has no time stamps", pictures[first].pictureStart);
            return;
        }
        const size_t firstReference = size_t(pictures[first].temporalReference);
        const double groupStart = double(*stamp->pts) * 300 - start[std::min(firstReference, start.size() - 1)];
        double previousReferenceShown = double(*stamp->dts) * 300;
        for (size_t i = first; i < last; ++i) {
            const double shownAt =
                groupStart + start[std::min(size_t(pictures[i].temporalReference), start.size() - 1)];
            if (pictures[i].codingType == 3) {
                pictures[i].unit.removal = shownAt;
            } else {
                pictures[i].unit.removal = previousReferenceShown;
                previousReferenceShown = shownAt;
            }
        }
        first = last;
    }
}

// ATSC A/52, 5.4.1.4: the frame sizes at 48 kHz, in bytes, by half the frame size code.
std::vector<Unit> ReadAc3Frames(const ElementaryStream& audio, std::string& faults)
{
    constexpr int kKilobits[] = {32,  40,  48,  56,  64,  80,  96,  112, 128, 160,
                                 192, 224, 256, 320, 384, 448, 512, 576, 640};
    constexpr double kFrameTime = kSystemClock * 1536 / 48000;
    std::vector<Unit> frames;
    const LByteBuffer& bytes = audio.bytes;
    double nextTime = -1;
    for (size_t i = 0; i + 5 <= bytes.size();) {
        const size_t code = bytes[i + 4] & 0x3F;
        if (bytes[i] != 0x0B || bytes[i + 1] != 0x77 || bytes[i + 4] >> 6 != 0 || code / 2 >= std::size(kKilobits)) {
            faults = FormatString("no AC-3 frame at byte %d of the sound", i);
            return frames;
        }
        const size_t size = size_t(kKilobits[code / 2]) * 4;
        const Stamp* stamp = FindStamp(audio, int64_t(i));
        if (stamp && stamp->payloadBegin <= int64_t(i) && int64_t(i) < stamp->payloadEnd &&
            (frames.empty() || frames.back().begin < stamp->payloadBegin))
            nextTime = double(*stamp->pts) * 300;
        if (nextTime < 0) {
            faults = "a sound without a time stamp";
            return frames;
        }
        frames.push_back({int64_t(i), int64_t(std::min(i + size, bytes.size())), nextTime});
        nextTime += kFrameTime;
        i += size;
    }
    return frames;
}

struct BufferReport {
    int units = 0;
    int late = 0;             // whose last byte comes after the decoder takes them
    double leastMargin = 1e9; // of the last byte before that time, in ms
    int64_t mostHeld = 0;     // bytes in the buffer at any time
    std::string Describe() const
    {
        return FormatString("%d of %d late, least margin %.1f ms, at most %d bytes held", late, units, leastMargin,
                            mostHeld);
    }
};

// The buffer fills as the bytes arrive and empties by whole units at their times.
BufferReport RunBuffer(const ElementaryStream& stream, const std::vector<Unit>& units)
{
    BufferReport report;
    report.units = int(units.size());
    for (const Unit& unit : units) {
        const double margin = (unit.removal - ArrivalOfByte(stream.arrivals, unit.end - 1)) / 27'000;
        report.late += margin < 0 ? 1 : 0;
        report.leastMargin = std::min(report.leastMargin, margin);
    }
    // The most is held as a run of bytes ends, or just before a unit leaves.
    std::vector<Unit> byRemoval = units;
    std::ranges::stable_sort(byRemoval, {}, &Unit::removal);
    int64_t removed = 0;
    auto next = byRemoval.begin();
    const auto heldAt = [&](double time, bool atRemoval) {
        for (; next != byRemoval.end() && (atRemoval ? next->removal < time : next->removal <= time); ++next)
            removed += next->end - next->begin;
        report.mostHeld = std::max(report.mostHeld, ArrivedBy(stream.arrivals, time) - removed);
    };
    std::vector<std::pair<double, bool>> moments;
    for (const Arrival& run : stream.arrivals)
        moments.emplace_back(run.firstByteTime + double(run.end - run.begin - 1) * run.byteTime, false);
    for (const Unit& unit : byRemoval)
        moments.emplace_back(unit.removal, true);
    std::ranges::sort(moments);
    for (const auto& [time, atRemoval] : moments)
        heldAt(time, atRemoval);
    return report;
}

struct DecoderReport {
    BufferReport video, audio;
    std::string faults;
};

DecoderReport ModelDecoder(const std::string& path)
{
    const LByteBuffer file = ReadBytes(path);
    const ProgramStreamBytes stream = ReadProgramStreamBytes(file);
    DecoderReport report{.faults = stream.faults};
    double fieldTime = 0;
    std::vector<VideoPicture> pictures = ReadPictures(stream.video, fieldTime, report.faults);
    TimePictures(pictures, stream.video, fieldTime, report.faults);
    std::vector<Unit> units;
    for (const VideoPicture& picture : pictures)
        units.push_back(picture.unit);
    report.video = RunBuffer(stream.video, units);
    if (!stream.audio.bytes.empty())
        report.audio = RunBuffer(stream.audio, ReadAc3Frames(stream.audio, report.faults));
    return report;
}

struct Title {
    const char* name;
    const char* source; // ffmpeg's inputs and options for a clip
    bool pal;
    int averageBitRate;
    int maxBitRate;
    bool twoPass = false;
    int audioBitRate = 192;
};

class DvdDecoderBuffer : public testing::TestWithParam<Title> {};

// Every picture and every sound frame is whole in the player's buffer by the time that it is decoded, and neither
// buffer ever holds more than a player's.
TEST_P(DvdDecoderBuffer, FillsThePlayersBuffersInTimeAndNeverOver)
{
    const Title& title = GetParam();
    RunFFmpeg(FormatString("%s -c:v ffv1 -c:a pcm_s16le clip.mkv", title.source));
    LVideoOutputSettings settings = DvdSettings(title.pal);
    settings.vob.averageBitRate = title.averageBitRate;
    settings.vob.maxBitRate = title.maxBitRate;
    settings.vob.audioBitRate = title.audioBitRate;
    if (title.twoPass) {
        settings.vob.passLog = std::make_shared<TwoPassLog>();
        EncodeTitle(OpenClip(TestPath("clip.mkv")), "first.vob", settings);
        settings.vob.passLog->secondPass = true;
    }
    const std::string path = EncodeTitle(OpenClip(TestPath("clip.mkv")), "title.vob", settings);

    const DecoderReport report = ModelDecoder(path);
    EXPECT_EQ(report.faults, "");
    SCOPED_TRACE("video: " + report.video.Describe() + "; sound: " + report.audio.Describe());
    EXPECT_GT(report.video.units, 0);
    EXPECT_EQ(report.video.late, 0);
    EXPECT_LE(report.video.mostHeld, kVideoBufferBytes);
    EXPECT_GT(report.audio.units, 0);
    EXPECT_EQ(report.audio.late, 0);
    EXPECT_LE(report.audio.mostHeld, kAudioBufferBytes);
}

// Black with a white picture each second, a still of fine detail, and noise that no quantiser tames; with sound.
constexpr const char* kCheap = "-f lavfi -i color=black:s=640x360:r=25:d=8,geq=lum='if(eq(mod(N\\,25)\\,0)\\,235\\,16)'"
                               ":cb=128:cr=128 -f lavfi -i sine=r=48000:d=8";
constexpr const char* kStill = "-f lavfi -i color=gray:s=720x576:r=25:d=6,noise=alls=60 -f lavfi -i sine=r=48000:d=6";
constexpr const char* kFilm = "-f lavfi -i testsrc2=s=720x480:r=24000/1001:d=4 -f lavfi -i sine=r=48000:d=4";
constexpr const char* kNoise = "-f lavfi -i nullsrc=s=720x480:r=30000/1001:d=3,geq=lum='random(1)*255':cb=128:cr=128 "
                               "-f lavfi -i sine=r=48000:d=3";

INSTANTIATE_TEST_SUITE_P(Titles, DvdDecoderBuffer,
                         testing::Values(Title{"CheapAtTheDefaultRate", kCheap, true, 4000, 8000},
                                         Title{"CheapAtAHighRate", kCheap, true, 8000, 9800},
                                         Title{"StillAtALowRate", kStill, true, 2000, 3000},
                                         Title{"StillAtAHighRate", kStill, true, 8000, 9800},
                                         Title{"NoiseAtALowRate", kNoise, false, 2000, 3000},
                                         Title{"NoiseOverTwoPasses", kNoise, false, 8000, 9800, true},
                                         Title{"FilmWithTheMostSound", kFilm, false, 8000, 9000, false, 448}),
                         [](const testing::TestParamInfo<Title>& info) { return std::string(info.param.name); });

} // namespace
} // namespace tolvane::test
