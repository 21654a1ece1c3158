/*
 * Decodes DSS speech frames of modes 0 and 6 into 16-bit samples. DecodeFrame unpacks a frame's
 * bits with the help of the tables, then for each of four subframes builds an excitation from
 * earlier excitation and a few pulses, and runs it through a lattice filter. The history, the
 * lattice and the last output carry over from frame to frame, so frames must be decoded in stream
 * order. SetMode has to succeed before SampleRate, FrameBytes or DecodeFrame is called, since
 * these dereference the mode.
 */
#include "audio/readers/dss_codec.h"

#include "base/bits.h"
#include "base/format.h"
#include "base/text.h"

#include <cmath>

namespace tolvane {

struct DssMode {
    int number;
    // The fields fill a frame exactly. In mode 0 they are 52 bits of reflection, four subframes of
    // 5 + 31 + 6 + 7 * 3 = 63 bits, and 24 bits of lags: 328 bits, or 41 bytes.
    size_t frameBytes;
    int sampleRate;
    int subframeSamples;
    std::span<const int> reflectionBits;
    int minLag;
    int maxLag;
    int lagWindow;
    int lagBits; // in each subframe; 0 when one field at the end of the frame holds all four
    int pitchBits;
    int positionBits;
    int pulses;
    std::array<double, 8> amplitudes;
};

struct DssCodec::Subframe {
    int lag = 0;
    double pitchGain = 0;
    uint64_t positions = 0;
    std::vector<double> pulses;
};

namespace {

constexpr int kSubframes = 4;
constexpr int kGainBits = 6;
constexpr int kAmplitudeBits = 3;
constexpr int kJointLagBits = 24;
constexpr double kDeEmphasis = 0.1;
constexpr double kMaxSample = 32767;

constexpr int kMode0ReflectionBits[] = {5, 5, 4, 4, 4, 4, 4, 4, 3, 3, 3, 3, 3, 3};
constexpr int kMode6ReflectionBits[] = {7, 7, 6, 6, 5, 5, 5, 5, 5, 4, 4, 4, 4, 3, 3, 3};

constexpr DssMode kModes[] = {
    {.number = 0,
     .frameBytes = 41,
     .sampleRate = 12000,
     .subframeSamples = 72,
     .reflectionBits = kMode0ReflectionBits,
     .minLag = 36,
     .maxLag = 186,
     .lagWindow = 48,
     .lagBits = 0,
     .pitchBits = 5,
     .positionBits = 31,
     .pulses = 7,
     .amplitudes = {-0.95159912109375, -0.679718017578125, -0.4078369140625, -0.135955810546875, 0.135955810546875,
                    0.4078369140625, 0.679718017578125, 0.95159912109375}},
    {.number = 6,
     .frameBytes = 56,
     .sampleRate = 16000,
     .subframeSamples = 64,
     .reflectionBits = kMode6ReflectionBits,
     .minLag = 45,
     .maxLag = 300,
     .lagWindow = 256,
     .lagBits = 8,
     .pitchBits = 6,
     .positionBits = 40,
     .pulses = 11,
     .amplitudes = {-0.9217053339, -0.6289977848, -0.3973150756, -0.1408861994, 0.2069586439, 0.4336779178,
                    0.6529266077, 0.9312494591}},
};

std::string TableName(const DssMode& mode, std::string_view table)
{
    return FormatString("mode%d.%s", mode.number, table);
}

std::string ReflectionTable(size_t index)
{
    return FormatString("k%d", index);
}

bool HasTablesOf(const DssTables& tables, const DssMode& mode)
{
    const auto has = [&](std::string_view name, int bits) {
        // A table needs exactly one value for each code of its field, such as 32 for 5 bits, so
        // that a lookup by that field stays inside it.
        const auto table = tables.find(TableName(mode, name));
        return table != tables.end() && table->second.size() == size_t{1} << bits;
    };
    bool complete = has("pitch", mode.pitchBits) && has("gain", kGainBits);
    for (size_t i = 0; i < mode.reflectionBits.size(); ++i)
        complete = complete && has(ReflectionTable(i), mode.reflectionBits[i]);
    return complete;
}

uint64_t Binomial(int n, int k)
{
    uint64_t result = n < k ? 0 : 1;
    // Each division is exact, as the result is then Binomial(n - k + i, i): for 5 and 2 it goes 1,
    // 4, 10.
    for (int i = 1; i <= k && result != 0; ++i)
        result = result * (n - k + i) / i;
    return result;
}

// Every lag but the first is coded within a window around the one before it.
int LagWindowStart(const DssMode& mode, int previousLag)
{
    // In mode 0 a previous lag of 100 gives the window 77 to 124, and one above 162 gives 139 to
    // 186, so no lag passes maxLag. In mode 6 the window is 45 to 300 whatever the previous lag.
    const int half = mode.lagWindow / 2;
    const int start = previousLag > mode.maxLag - half ? mode.maxLag - mode.lagWindow + 1 : previousLag - half + 1;
    return std::max(start, mode.minLag);
}

} // namespace

std::optional<DssTables> ParseDssTables(std::string_view text)
{
    DssTables tables;
    for (const std::string_view line : SplitLines(text)) {
        const std::vector<std::string_view> words = Split(Trim(line), ' ');
        for (size_t i = 1; i < words.size(); ++i) {
            // Lines with the same first word add to one table, so a table given twice grows too
            // long and the text is refused.
            if (const std::optional<double> value = StringToDouble(words[i]))
                tables[std::string(words[0])].push_back(*value);
        }
    }
    return HasTablesOf(tables, kModes[0]) && HasTablesOf(tables, kModes[1]) ? std::optional(tables) : std::nullopt;
}

bool DssCodec::SetMode(int number)
{
    for (const DssMode& mode : kModes) {
        if (mode.number == number) {
            m_mode = &mode;
            return true;
        }
    }
    return false;
}

int DssCodec::ModeNumber() const
{
    return m_mode ? m_mode->number : -1;
}

int DssCodec::SampleRate() const
{
    return m_mode->sampleRate;
}

size_t DssCodec::FrameBytes() const
{
    return m_mode->frameBytes;
}

void DssCodec::DecodeFrame(ByteSpan frame, std::vector<int16_t>& samples)
{
    const DssMode& mode = *m_mode;
    BitReader in(frame);
    const auto lookUp = [&](std::string_view table, int bits) {
        return m_tables[TableName(mode, table)][in.Bits(bits)];
    };

    std::vector<double> reflection;
    for (const int bits : mode.reflectionBits)
        reflection.push_back(lookUp(ReflectionTable(reflection.size()), bits));

    std::array<Subframe, kSubframes> subframes;
    for (Subframe& subframe : subframes) {
        subframe.lag = static_cast<int>(in.Bits(mode.lagBits));
        subframe.pitchGain = lookUp("pitch", mode.pitchBits);
        subframe.positions = in.Window() >> (64 - mode.positionBits);
        in.Skip(mode.positionBits);
        const double gain = lookUp("gain", kGainBits);
        for (int i = 0; i < mode.pulses; ++i)
            subframe.pulses.push_back(gain * mode.amplitudes[in.Bits(kAmplitudeBits)]);
    }
    if (mode.lagBits == 0) {
        auto digits = static_cast<int>(in.Bits(kJointLagBits));
        for (int i = 0; i < kSubframes; ++i) {
            // The lags are mixed-radix digits, the first one lowest. Their 151 * 48 * 48 * 48 =
            // 16699392 combinations fit in 24 bits, and the remainder keeps each digit in range
            // for the few codes above that.
            const int base = i == 0 ? mode.maxLag - mode.minLag + 1 : mode.lagWindow;
            subframes[i].lag = digits % base;
            digits /= base;
        }
    }

    for (int i = 0; i < kSubframes; ++i) {
        // The lag before must already be absolute here, so the subframes are resolved in order.
        subframes[i].lag += i == 0 ? mode.minLag : LagWindowStart(mode, subframes[i - 1].lag);
        for (const double excitation : BuildExcitation(subframes[i])) {
            // The feedback uses the output before it is rounded and limited.
            m_previousOutput = LatticeSynthesisFilter(excitation, reflection) + kDeEmphasis * m_previousOutput;
            // Unlike std::clamp, these two also make a number of a filter that has run away.
            const double limited = std::fmax(-kMaxSample, std::fmin(std::floor(m_previousOutput + 0.5), kMaxSample));
            samples.push_back(static_cast<int16_t>(limited));
        }
    }
}

std::vector<double> DssCodec::BuildExcitation(const Subframe& subframe)
{
    const int size = m_mode->subframeSamples;
    std::vector<double> excitation(size);
    // A lag shorter than the subframe repeats: with a lag of 36, samples 36 to 71 take the same
    // history as 0 to 35.
    for (int i = 0; i < size; ++i)
        excitation[i] = m_history[m_history.size() - subframe.lag + i % subframe.lag] * subframe.pitchGain;

    // The positions are one number in the combinatorial number system.
    int remaining = m_mode->pulses;
    // In mode 0 there are 1473109704 ways to place 7 pulses in 72 samples, fewer than 31 bits can
    // state. A larger number is held to the last way, which puts the pulses at 71 down to 65.
    uint64_t index = std::min(subframe.positions, Binomial(size, remaining) - 1);
    int position = size - 1;
    for (const double pulse : subframe.pulses) {
        // Positions come out strictly descending. Binomial is 0 once position is below remaining,
        // which ends the search before it can pass 0: index 0 gives 6 down to 0 for 7 pulses.
        while (Binomial(position, remaining) > index)
            --position;
        index -= Binomial(position, remaining--);
        excitation[position] += pulse;
    }

    // The oldest subframe drops out and the new one goes in with its pulses, so later lags repeat
    // them too.
    std::copy(m_history.begin() + size, m_history.end(), m_history.begin());
    std::copy(excitation.begin(), excitation.end(), m_history.end() - size);
    return excitation;
}

double DssCodec::LatticeSynthesisFilter(double excitation, std::span<const double> reflection)
{
    const size_t last = reflection.size() - 1;
    double forward = excitation - m_lattice[last] * reflection[last];
    // Goes downwards so that m_lattice[stage] still holds the previous sample's value when it is
    // used for stage + 1.
    for (size_t stage = last; stage-- > 0;) {
        forward -= m_lattice[stage] * reflection[stage];
        m_lattice[stage + 1] = reflection[stage] * forward + m_lattice[stage];
    }
    return m_lattice[0] = forward;
}

} // namespace tolvane
