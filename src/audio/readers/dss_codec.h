// The speech codec of ".ds2" dictation files: linear prediction, excited by the pitch history and a few pulses.
#pragma once

#include "base/bytes.h"

#include <array>
#include <map>
#include <optional>
#include <string>

namespace tolvane {

// The quantisers' values, by name. As text, each line is a name and its values, separated by blanks. For each of
// "mode0" and "mode6" there are "<mode>.pitch", "<mode>.gain" and "<mode>.k0" on for the reflection coefficients,
// each with one value for every code of its field.
using DssTables = std::map<std::string, std::vector<double>, std::less<>>;

// Empty unless every table is there with the right size.
std::optional<DssTables> ParseDssTables(std::string_view text);

struct DssMode;

class DssCodec {
public:
    explicit DssCodec(DssTables tables) : m_tables(std::move(tables)) {}

    // False for any but modes 0 and 6. The rest is for use after a mode was accepted.
    bool SetMode(int number);
    int ModeNumber() const;
    int SampleRate() const;
    size_t FrameBytes() const;

    // Appends the samples of one frame.
    void DecodeFrame(ByteSpan frame, std::vector<int16_t>& samples);

private:
    struct Subframe;

    std::vector<double> BuildExcitation(const Subframe& subframe);
    double LatticeSynthesisFilter(double excitation, std::span<const double> reflection);

    DssTables m_tables;
    const DssMode* m_mode = nullptr;
    std::array<double, 300> m_history = {}; // of the excitation, the newest last
    std::array<double, 16> m_lattice = {};
    double m_previousOutput = 0;
};

} // namespace tolvane
