// Fractions, for aspects and time bases, and rounding of whole numbers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace tolvane {

struct LRational {
    int num = 1;
    int den = 1;

    // To lowest terms. n/0 gives 1/0, and 0/0 stays.
    void Reduce();

    double ToDouble() const { return den == 0 ? 0 : double(num) / den; }
    bool operator==(const LRational&) const = default;
};

// In lowest terms; the nearest fraction when a term would pass `limit`.
LRational MakeRational(int64_t num, int64_t den, int limit = INT32_MAX);

// value x ratio, never below 0; `fallback` when either term of the ratio is 0.
int ScaleByRational(int fallback, int value, LRational ratio);

// The pixel aspect, with both terms below 256, that shows a picture of this size at the display aspect; else 1:1.
LRational LimitSampleAspect(LRational displayAspect, int width, int height);

// value x multiplier / divisor without overflow on the way, halves away from zero, saturated; 0 for a divisor of 0.
int64_t Rescale(int64_t value, int64_t multiplier, int64_t divisor);

// The first of the choices, of which there is at least one, that is nearest to the value.
inline int NearestOf(std::span<const int> choices, int64_t value)
{
    return *std::min_element(choices.begin(), choices.end(),
                             [&](int a, int b) { return std::abs(a - value) < std::abs(b - value); });
}

// For values that are not negative.
template <typename T, typename U>
constexpr T DivideRoundingUp(T value, U divisor)
{
    return T((value + T(divisor) - 1) / T(divisor));
}

template <typename T, typename U>
constexpr T RoundUp(T value, U multiple)
{
    return T(DivideRoundingUp(value, multiple) * T(multiple));
}

} // namespace tolvane
